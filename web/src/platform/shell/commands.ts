// The way modules outside the shell bridge call a command: typed by the
// till's command contract, through the bridge's invoke module, which is
// loaded on first use, not at start-up.
import type { TillCommandAnswer, TillCommandArgs, TillCommandName } from "../../../../contract/till-commands";
import { lazyModule } from "./lazy";

const loadInvoke = lazyModule(() => import("./invoke"));

/** The arguments of a command, which may be left out where none is required. */
type ArgsOf<N extends TillCommandName> = object extends TillCommandArgs<N> ? [args?: TillCommandArgs<N>] : [args: TillCommandArgs<N>];

export async function callCommand<N extends TillCommandName>(name: N, ...args: ArgsOf<N>): Promise<TillCommandAnswer<N>> {
  const { invokeCommand } = await loadInvoke();
  return invokeCommand<TillCommandAnswer<N>>(name, (args[0] ?? {}) as Record<string, unknown>);
}
