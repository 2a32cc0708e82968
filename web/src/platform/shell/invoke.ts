// Calls into the till's backend. Command names are snake case and the one
// argument object has camel-case keys; a failed command rejects with what
// the shell hands over: the till's failure (its text and its kind), or a text
// when the call never reached the till.
import { shellObject } from "./shell-object";
import { errorText } from "./error-text";

export const NOT_IN_SHELL = "This works only in the Tivra desktop app.";

export type CommandArgs = Record<string, unknown>;

export function invokeCommand<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  const shell = shellObject();
  if (!shell) return Promise.reject(NOT_IN_SHELL);
  try {
    return shell.invoke(name, args) as Promise<T>;
  } catch (error) {
    // A shell that throws instead of rejecting still settles the call once.
    return Promise.reject(errorText(error));
  }
}
