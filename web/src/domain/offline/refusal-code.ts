// A refusal of the till's own that carries values the cashier must read (a
// limit, a product's name): raised by its code and those values, which the
// page turns into the cashier's sentence. The rules hold no sentence of it.

/** The codes, each a key of the page's offline refusals. */
export type RefusalCode = "serverLinesMax" | "serverQuantity" | "serverNoteTooLong" | "serverSaleTooLarge";

export type RefusalValues = Readonly<Record<string, string | number>>;

export class OfflineRefusal extends Error {
  readonly code: RefusalCode;
  readonly values: RefusalValues;

  constructor(code: RefusalCode, values: RefusalValues = {}) {
    // The message is for a developer's log; the cashier reads the page's sentence.
    super(`The till refuses this sale offline (${code})`);
    this.name = "OfflineRefusal";
    this.code = code;
    this.values = values;
  }
}
