// The server's refusal of a queued row in words a person can act on. A
// request the server cannot read is refused with its validator's list of
// issues written as JSON, which is what the sync page would otherwise show
// of a blocked row; the bounds the server keeps are named in a sentence,
// any other issue by its field and the validator's own words.
import { LINE_QUANTITY_MAX, NOTE_MAX_CHARS, SALE_LINES_MAX } from "../../../../../contract/server-limits";

interface Issue {
  path: (string | number)[];
  message: string;
  code?: string;
}

const count = (value: number) => value.toLocaleString("en-US");

function issuesOf(message: string): Issue[] | null {
  if (!message.trimStart().startsWith("[")) return null;
  try {
    const parsed: unknown = JSON.parse(message);
    if (!Array.isArray(parsed) || parsed.length === 0) return null;
    const issues = parsed.filter(
      (i: unknown): i is Issue =>
        typeof i === "object" &&
        i !== null &&
        Array.isArray((i as Partial<Issue>).path) &&
        typeof (i as Partial<Issue>).message === "string",
    );
    return issues.length === parsed.length ? issues : null;
  } catch {
    return null;
  }
}

function issueInWords({ path, message, code }: Issue): string {
  const field = path.at(-1);
  const line = path[0] === "basket" && path[1] === "lines" && typeof path[2] === "number" ? path[2] + 1 : null;
  if (path.join(".") === "basket.lines" && code === "too_big")
    return `The server takes at most ${count(SALE_LINES_MAX)} lines in one sale.`;
  if (line !== null && field === "quantity") {
    return `The server takes a quantity above 0 and at most ${count(LINE_QUANTITY_MAX)} on each line; line ${line} has another.`;
  }
  if (line !== null && field === "note")
    return `The server keeps notes of at most ${count(NOTE_MAX_CHARS)} characters; line ${line} has a longer one.`;
  if (path.length === 1 && field === "notes") return `The server keeps notes of at most ${count(NOTE_MAX_CHARS)} characters.`;
  return path.length ? `The server could not take ${path.join(" › ")}: ${message}` : `The server could not take this: ${message}`;
}

/** The refusal's message in sentences; a message that is not a list of issues stays as it is. */
export function refusalInWords(message: string): string {
  const issues = issuesOf(message);
  if (!issues) return message;
  return [...new Set(issues.map(issueInWords))].join(" ");
}
