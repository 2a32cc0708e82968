// The way modules outside the shell bridge call a command: the bridge's
// invoke module is loaded on first use, not at start-up.
import { lazyModule } from "./lazy";
import type { CommandArgs } from "./invoke";

const loadInvoke = lazyModule(() => import("./invoke"));

export async function callCommand<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  const { invokeCommand } = await loadInvoke();
  return invokeCommand<T>(name, args);
}
