// Telling a barcode scanner from a person typing: a scanner sends its keys
// less than 50 ms apart and ends with Enter. The buffer works on each key as
// it comes, with the clock and the reset timer passed in, so it loses no key
// at scanner speed and its tests never wait.
import { GROUP_SEPARATOR } from "../../../../contract/rules/gs1";

export interface ScanKey {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

export interface ScanClock {
  now(): number;
  /** Runs `fire` after `ms`; the answer cancels it. */
  schedule(ms: number, fire: () => void): () => void;
}

export interface ScanBufferOptions {
  minLength?: number;
  maxGapMs?: number;
}

/** What a key did: nothing to the page, or ended a scan whose Enter must go no further. */
export type ScanStep = { scan: null; stopKey: false } | { scan: string; stopKey: true };

const NOTHING: ScanStep = { scan: null, stopKey: false };

export class ScanBuffer {
  private buffer = "";
  private lastKeyAt = Number.NEGATIVE_INFINITY;
  private cancelReset: (() => void) | null = null;
  private readonly minLength: number;
  private readonly maxGapMs: number;

  constructor(
    private readonly clock: ScanClock,
    options: ScanBufferOptions = {},
  ) {
    this.minLength = options.minLength ?? 4;
    this.maxGapMs = options.maxGapMs ?? 50;
  }

  /** Feeds one key press that counts for the listener's scope. */
  key(press: ScanKey): ScanStep {
    if (!press.key) return NOTHING;
    const now = this.clock.now();
    if (now - this.lastKeyAt > this.maxGapMs && this.buffer !== "") this.clear();
    this.lastKeyAt = now;
    if (press.key === "Enter") {
      if (this.buffer.length < this.minLength) return NOTHING;
      const scan = this.buffer;
      this.clear();
      return { scan, stopKey: true };
    }
    if (press.ctrlKey && press.code === "BracketRight") {
      if (this.buffer !== "") this.append(GROUP_SEPARATOR);
      return NOTHING;
    }
    if (press.key.length === 1 && !press.ctrlKey && !press.metaKey && !press.altKey) this.append(press.key);
    return NOTHING;
  }

  /** What has been gathered so far. */
  get pending(): string {
    return this.buffer;
  }

  private append(text: string): void {
    this.buffer += text;
    this.cancelReset?.();
    // Twice the gap: a burst that stops without Enter was typing, not a scan.
    this.cancelReset = this.clock.schedule(this.maxGapMs * 2, () => {
      this.cancelReset = null;
      this.buffer = "";
    });
  }

  private clear(): void {
    this.buffer = "";
    this.cancelReset?.();
    this.cancelReset = null;
  }
}
