// The desktop shell's global object as the page sees it. The till's window
// and its browser bridge both inject it before the page's own script runs;
// its presence is what makes this page "desktop" rather than "web".

/** One event as the shell delivers it to a listener. */
export interface ShellEvent {
  event: string;
  payload: unknown;
}

export interface TivraShell {
  /**
   * Calls a command. A failed command rejects with an Error whose message is
   * the command's error text and whose `code` is its kind; a call that never
   * reached the till rejects with a text.
   */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Starts listening; resolves to the function that stops it. */
  listen(event: string, handler: (event: ShellEvent) => void): Promise<() => void>;
  readonly windowLabel: string;
  readonly platform: string;
  /** The origin of the product's server this till talks to. */
  readonly serverUrl?: string;
  /** "host:port" of the demo's network printer, when the till was started with one. */
  readonly demoPrinter?: string | null;
}

declare global {
  interface Window {
    __TIVRA__?: TivraShell;
  }
}

/** The shell's object, looked up on every call (never cached). */
export function shellObject(): TivraShell | undefined {
  if (typeof window === "undefined") return undefined;
  const shell = window.__TIVRA__;
  return shell && typeof shell.invoke === "function" ? shell : undefined;
}
