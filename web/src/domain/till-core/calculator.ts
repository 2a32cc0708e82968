// The till's calculator: its own small grammar, tokenised, parsed and
// evaluated here (never by the page's script engine), in exact fractions, the
// answer rounded to 12 significant digits.
import { divideRounded, parseDecimal, pow10, toDecimal, trimZeros, unitsToText } from "../../../../contract/rules/decimal";

type Token = { kind: "number"; value: Fraction } | { kind: "op"; op: "+" | "-" | "*" | "/" | "%" | "(" | ")" };

/** An exact fraction with a positive denominator. */
interface Fraction {
  n: bigint;
  d: bigint;
}

const gcd = (a: bigint, b: bigint): bigint => {
  let x = a < 0n ? -a : a;
  let y = b;
  while (y !== 0n) [x, y] = [y, x % y];
  return x;
};

function fraction(n: bigint, d: bigint): Fraction {
  if (d < 0n) return fraction(-n, -d);
  const g = gcd(n, d) || 1n;
  return { n: n / g, d: d / g };
}

const add = (a: Fraction, b: Fraction) => fraction(a.n * b.d + b.n * a.d, a.d * b.d);
const sub = (a: Fraction, b: Fraction) => fraction(a.n * b.d - b.n * a.d, a.d * b.d);
const mul = (a: Fraction, b: Fraction) => fraction(a.n * b.n, a.d * b.d);
const div = (a: Fraction, b: Fraction): Fraction | null => (b.n === 0n ? null : fraction(a.n * b.d, a.d * b.n));

/** The expression as the evaluator reads it: the keypad's signs as ASCII, commas as points, no spaces. */
export function normaliseExpression(text: string): string {
  return text.replace(/×/g, "*").replace(/÷/g, "/").replace(/−/g, "-").replace(/,/g, ".").replace(/\s+/g, "");
}

function tokenize(text: string): Token[] | null {
  const tokens: Token[] = [];
  for (let at = 0; at < text.length;) {
    const ch = text[at]!;
    if ("+-*/%()".includes(ch)) {
      tokens.push({ kind: "op", op: ch as "+" });
      at++;
      continue;
    }
    const number = /^(\d+\.?\d*|\.\d+)/.exec(text.slice(at));
    if (!number) return null;
    const body = number[1]!;
    // A second point right after the number makes it malformed.
    if (text[at + body.length] === ".") return null;
    const point = body.indexOf(".");
    const digits = body.replace(".", "");
    const scale = point < 0 ? 0 : body.length - point - 1;
    tokens.push({ kind: "number", value: fraction(BigInt(digits), pow10(scale)) });
    at += body.length;
  }
  return tokens;
}

/** expr := term (("+"|"-") term)*; term := unary (("*"|"/") unary)*; unary := ("+"|"-") unary | primary "%"*; primary := number | "(" expr ")". */
class Parser {
  private at = 0;
  constructor(private readonly tokens: Token[]) {}

  parse(): Fraction | null {
    const value = this.expression();
    return value !== null && this.at === this.tokens.length ? value : null;
  }

  private peekOp(): string | null {
    const token = this.tokens[this.at];
    return token?.kind === "op" ? token.op : null;
  }

  private expression(): Fraction | null {
    let value = this.term();
    while (value !== null && (this.peekOp() === "+" || this.peekOp() === "-")) {
      const op = this.peekOp();
      this.at++;
      const right = this.term();
      if (right === null) return null;
      value = op === "+" ? add(value, right) : sub(value, right);
    }
    return value;
  }

  private term(): Fraction | null {
    let value = this.unary();
    while (value !== null && (this.peekOp() === "*" || this.peekOp() === "/")) {
      const op = this.peekOp();
      this.at++;
      const right = this.unary();
      if (right === null) return null;
      value = op === "*" ? mul(value, right) : div(value, right);
    }
    return value;
  }

  private unary(): Fraction | null {
    const op = this.peekOp();
    if (op === "+" || op === "-") {
      this.at++;
      const value = this.unary();
      return value === null ? null : op === "-" ? fraction(-value.n, value.d) : value;
    }
    let value = this.primary();
    while (value !== null && this.peekOp() === "%") {
      this.at++;
      value = fraction(value.n, value.d * 100n);
    }
    return value;
  }

  private primary(): Fraction | null {
    const token = this.tokens[this.at];
    if (!token) return null;
    if (token.kind === "number") {
      this.at++;
      return token.value;
    }
    if (token.op !== "(") return null;
    this.at++;
    const value = this.expression();
    if (value === null || this.peekOp() !== ")") return null;
    this.at++;
    return value;
  }
}

const SIGNIFICANT = 12;

/** The fraction rounded to 12 significant digits, half away from zero, as decimal text. */
function toSignificant(value: Fraction): string {
  if (value.n === 0n) return "0";
  const magnitude = value.n < 0n ? -value.n : value.n;
  // Digits before the point of |n / d|, so that the scale keeps 12 in all.
  let whole = (magnitude / value.d).toString().length;
  if (magnitude < value.d) {
    whole = 0;
    for (let probe = magnitude * 10n; probe < value.d; probe *= 10n) whole--;
  }
  if (whole > SIGNIFICANT) {
    const drop = pow10(whole - SIGNIFICANT);
    return (divideRounded(value.n, value.d * drop) * drop).toString();
  }
  const scale = SIGNIFICANT - whole;
  return trimZeros(unitsToText(divideRounded(value.n * pow10(scale), value.d), scale));
}

export interface CalculatorAnswer {
  /** The answer to 12 significant digits. */
  value: string;
  /** The answer as the result line shows it: at most 10 decimals. */
  shown: string;
}

/** Evaluates the calculator's expression; null when it has no answer. */
export function evaluateExpression(text: string): CalculatorAnswer | null {
  const tokens = tokenize(normaliseExpression(text));
  if (!tokens || tokens.length === 0) return null;
  const result = new Parser(tokens).parse();
  if (result === null) return null;
  const value = toSignificant(result);
  const [whole, decimals = ""] = value.split(".");
  const shown = decimals.length > 10 ? trimZeros(roundTo(value, 10)) : value;
  return { value, shown: whole === "-0" ? "0" : shown === "-0" ? "0" : shown };
}

function roundTo(text: string, decimals: number): string {
  const negative = text.startsWith("-");
  const body = negative ? text.slice(1) : text;
  const [w, f = ""] = body.split(".");
  const units = BigInt(w + f);
  const rounded = divideRounded(negative ? -units : units, pow10(f.length - decimals));
  return unitsToText(rounded, decimals);
}

/** Whether the result line shows: only while the expression is not already that answer. */
export function showsResult(expression: string, answer: CalculatorAnswer | null): boolean {
  return answer !== null && normaliseExpression(expression) !== answer.shown;
}

export interface CalculatorKey {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

/** The expression after a key of the keyboard or the keypad, and whether the key was the calculator's. */
export function calculatorKey(expression: string, press: CalculatorKey): { expression: string; handled: boolean } {
  if (press.ctrlKey || press.metaKey || press.altKey) return { expression, handled: false };
  const key = press.key;
  if (key === "Enter" || key === "=") {
    const answer = evaluateExpression(expression);
    return { expression: answer ? answer.shown : expression, handled: true };
  }
  if (key === "Backspace" || key === "⌫") return { expression: [...expression].slice(0, -1).join(""), handled: true };
  if (key === "Delete" || key === "c" || key === "C") return { expression: "", handled: true };
  if (key === "x" || key === "X") return { expression: `${expression}×`, handled: true };
  if (key === ",") return { expression: `${expression}.`, handled: true };
  if (/^(\d|00)$/.test(key) || "*/-+()%.×÷−".includes(key)) return { expression: expression + key, handled: true };
  return { expression, handled: false };
}

export interface CalculatorConversion {
  from: "USD" | "LBP";
  amount: string;
  converted: string;
}

/** The answer seen as dollars in lira and as lira in dollars, where each comes to something. */
export function calculatorConversions(value: string, rate: number): CalculatorConversion[] {
  if (!(rate > 0)) return [];
  const answer = parseDecimal(value, "amount");
  const r = toDecimal(rate, "exchangeRate");
  const out: CalculatorConversion[] = [];
  // |answer × rate| ≥ 0.5 exactly when it rounds, half away from zero, to a lira or more.
  const lira = divideRounded(answer.units * r.units, pow10(answer.scale + r.scale));
  if (lira !== 0n) out.push({ from: "USD", amount: value, converted: lira.toString() });
  const cents = divideRounded(answer.units * 100n * pow10(r.scale), r.units * pow10(answer.scale));
  if (cents !== 0n) out.push({ from: "LBP", amount: value, converted: unitsToText(cents, 2) });
  return out;
}
