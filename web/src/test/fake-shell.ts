// A stand-in for the shell's global object: records every command call,
// answers from a table, and delivers events the test emits.
import type { TillErrorCode } from "../../../contract/till-commands";
import type { ShellEvent, TivraShell } from "../platform/shell/shell-object";

export type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  answers: Record<string, Answer>;
  /** Delivers an event to every listener that is still subscribed. */
  emit(event: string, payload: unknown): void;
  /** Resolves pending listen calls; while `holdListen` is set they wait. */
  finishListens(): void;
  holdListen: boolean;
  listenerCount(event: string): number;
}

export function installFakeShell(options: { label?: string; answers?: Record<string, Answer> } = {}): FakeShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const held: (() => void)[] = [];
  const fake: FakeShell = {
    calls: [],
    answers: { ...options.answers },
    holdListen: false,
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    finishListens() {
      held.splice(0).forEach((finish) => finish());
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
  };
  const shell: TivraShell = {
    windowLabel: options.label ?? "main",
    platform: "linux",
    async invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      const answer = fake.answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args);
    },
    listen(event, handler) {
      return new Promise((resolve) => {
        const finish = () => {
          if (!listeners.has(event)) listeners.set(event, new Set());
          listeners.get(event)!.add(handler);
          resolve(() => {
            listeners.get(event)?.delete(handler);
          });
        };
        if (fake.holdListen) held.push(finish);
        else finish();
      });
    },
  };
  window.__TIVRA__ = shell;
  return fake;
}

/** A command's failure as the till's shell rejects with it: the sentence, and the kind beside it. */
export function commandFailure(code: TillErrorCode | (string & {}), message: string): Error {
  return Object.assign(new Error(message), { name: "TillCommandError", code });
}

/** Lets pending promise callbacks and module loads run. */
export async function settle(rounds = 3): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

export function setBrowserPlatform(platform: string): void {
  Object.defineProperty(window.navigator, "platform", { value: platform, configurable: true });
}
