// The way modules outside the shell bridge call a command: typed by the
// till's command contract, through the bridge's invoke module, which is
// loaded on first use, not at start-up. A failed command rejects with the
// till's sentence and the kind of its failure: callers that must tell
// failures apart compare the kind (`commandFailureCode`), never the words.
import type { TillCommandAnswer, TillCommandArgs, TillCommandCode, TillCommandName } from "../../../../contract/till-commands";
import { lazyModule } from "./lazy";

const loadInvoke = lazyModule(() => import("./invoke"));

/** The arguments of a command, which may be left out where none is required. */
type ArgsOf<N extends TillCommandName> = object extends TillCommandArgs<N> ? [args?: TillCommandArgs<N>] : [args: TillCommandArgs<N>];

export async function callCommand<N extends TillCommandName>(name: N, ...args: ArgsOf<N>): Promise<TillCommandAnswer<N>> {
  const { invokeCommand } = await loadInvoke();
  return invokeCommand<TillCommandAnswer<N>>(name, (args[0] ?? {}) as Record<string, unknown>);
}

/** A command's failure as the till answered it: its sentence in `message`, its kind in `code`. */
export interface TillCommandFailure<N extends TillCommandName = TillCommandName> extends Error {
  code: TillCommandCode<N>;
}

/**
 * The kind of the failure a call of `name` rejected with, or null when the
 * rejection carries none: the page is outside the till, or the way to it broke.
 */
export function commandFailureCode<N extends TillCommandName>(_name: N, error: unknown): TillCommandCode<N> | null {
  if (typeof error !== "object" || error === null) return null;
  const code = (error as { code?: unknown }).code;
  return typeof code === "string" ? (code as TillCommandCode<N>) : null;
}
