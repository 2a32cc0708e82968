// The one channel between screens. A mounted screen registers a handler for
// a message by name; whoever has something for a screen offers it and learns
// whether a screen took it. Handlers stack: the one registered last is asked
// first, so a dialog on top takes a message before the screen beneath it,
// and a handler that declines passes the message down the stack.
import type { BusMessages } from "./messages";

export type BusName = keyof BusMessages;
export type BusPayload<N extends BusName> = BusMessages[N];

/** Answers whether it took the message: `false` passes it on; anything else takes it. */
export type BusHandler<N extends BusName> = (payload: BusPayload<N>) => boolean | void;

type Args<N extends BusName> = BusPayload<N> extends undefined ? [] : [BusPayload<N>];

interface Entry {
  handler: (payload: unknown) => boolean | void;
}

export class Bus {
  private readonly stacks = new Map<BusName, Entry[]>();
  private readonly watchers = new Set<() => void>();

  /** Registers a handler on top of the name's stack; the function returned takes it off. */
  register<N extends BusName>(name: N, handler: BusHandler<N>): () => void {
    const entry: Entry = { handler: handler as Entry["handler"] };
    this.stacks.set(name, [...(this.stacks.get(name) ?? []), entry]);
    this.changed();
    return () => {
      const stack = this.stacks.get(name) ?? [];
      if (!stack.includes(entry)) return;
      this.stacks.set(
        name,
        stack.filter((other) => other !== entry),
      );
      this.changed();
    };
  }

  /** Asks the handlers, last registered first, until one takes it; false when none did. */
  offer<N extends BusName>(name: N, ...payload: Args<N>): boolean {
    // A copy: a handler may register or unregister while it is asked.
    const stack = [...(this.stacks.get(name) ?? [])].reverse();
    return stack.some((entry) => entry.handler(payload[0]) !== false);
  }

  /** Reaches every handler registered for the name, for a message all of them hear; false when none is. */
  tell<N extends BusName>(name: N, ...payload: Args<N>): boolean {
    const stack = [...(this.stacks.get(name) ?? [])].reverse();
    for (const entry of stack) entry.handler(payload[0]);
    return stack.length > 0;
  }

  /** Whether a screen is registered for the name now. */
  has(name: BusName): boolean {
    return (this.stacks.get(name)?.length ?? 0) > 0;
  }

  /** Called whenever a handler registers or goes; the function returned stops it. */
  watch(changed: () => void): () => void {
    this.watchers.add(changed);
    return () => this.watchers.delete(changed);
  }

  private changed(): void {
    for (const watcher of [...this.watchers]) watcher();
  }
}

/** The page's bus. */
export const bus = new Bus();

export const offer = <N extends BusName>(name: N, ...payload: Args<N>): boolean => bus.offer(name, ...payload);

export const tell = <N extends BusName>(name: N, ...payload: Args<N>): boolean => bus.tell(name, ...payload);
