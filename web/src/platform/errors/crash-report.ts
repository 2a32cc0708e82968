// A render crash in the reporter's words: the error's message (else its
// name), and as detail its stack, a line break and the component stack.
export function renderCrashFields(error: unknown, componentStack: string | null | undefined): { message: string; detail: string } {
  const asError = error instanceof Error ? error : null;
  const message = asError ? asError.message || asError.name : String(error);
  return { message, detail: `${asError?.stack ?? ""}\n${componentStack ?? ""}` };
}
