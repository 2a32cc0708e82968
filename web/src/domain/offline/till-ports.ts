// What the offline engine takes from the page around it: the till's shell
// and its SQL bridge, the connection's state, the person signed in, the
// paired terminal, the till's settings as the screens read them, and the
// page's asks for a warm-up. The page connects them once at its start
// (`connectOfflineEngine`), before any part of the engine runs; the engine
// never reaches for the page's stores itself.
import type { TillCommandAnswer, TillCommandArgs } from "../../../../contract/till-commands";
import type { ConnectivityStatus } from "../lib/connectivity";
import type { TenderSettings } from "./tender-settings";

export type SqlCommandName = "plugin:sql|load" | "plugin:sql|select" | "plugin:sql|execute";

/** A command of the till's SQL bridge; rejects as the till answered. */
export type SqlCommand = <N extends SqlCommandName>(name: N, args: TillCommandArgs<N>) => Promise<TillCommandAnswer<N>>;

export interface TillShellPort {
  /** Whether the page runs in the till's shell, asked on each use: the shell may appear after the page started. */
  isDesktop(): boolean;
  sql: SqlCommand;
}

export interface ConnectivityPort {
  status(): ConnectivityStatus;
  /** Calls `listener` on each change of status; answers the stop. */
  onStatusChange(listener: (status: ConnectivityStatus) => void): () => void;
  /** When the server last answered, in ms since the epoch; null when it never has on this device. */
  lastServerAnswerAt(): number | null;
}

/** The person signed in, as the engine records them on what they ring. */
export interface TillPerson {
  id: string;
  name: string;
  permissions: readonly string[];
}

/** Who opened the shift this till has open. */
export interface ShiftOpener {
  shiftId: string;
  cashierId: string;
}

export interface SessionPort {
  person(): TillPerson | null;
  /** The register the person chose on a till that has none of its own. */
  chosenRegister(): string | null;
  shiftOpener(): ShiftOpener | null;
}

/** The paired terminal, without its secret: the engine signs nothing. */
export interface TillTerminal {
  terminalId: string;
  businessId: string;
  registerId: string | null;
}

/**
 * The till's settings as the screens read them while offline. Each change
 * settles when the screens' state holds it (the page loads that state with
 * the screens, not before its first one).
 */
export interface TillSettingsPort {
  set(businessId: string, settings: TenderSettings | null, registerName: string | null): Promise<void>;
  /** New settings of the business the state holds replace them; another business's leave it. */
  replace(businessId: string, settings: TenderSettings): Promise<void>;
  reset(): Promise<void>;
}

export interface WarmupAsksPort {
  /** Asks every listener for a warm-up now. */
  ask(): void;
  /** Calls `listener` on every ask; answers the stop. */
  listen(listener: () => void): () => void;
}

export interface OfflinePorts {
  shell: TillShellPort;
  connectivity: ConnectivityPort;
  session: SessionPort;
  /** Null before the terminal is paired or its record is read. */
  terminal(): TillTerminal | null;
  tillSettings: TillSettingsPort;
  warmupAsks: WarmupAsksPort;
}

let connected: OfflinePorts | null = null;

/** Hands the engine the page's own ports; a later call replaces them (a test's stand-ins). */
export function connectOfflineEngine(ports: OfflinePorts): void {
  connected = ports;
}

/** The ports the page connected. Used before that is a fault of the page's start, not a state to survive. */
export function tillPorts(): OfflinePorts {
  if (!connected) throw new Error("The offline engine was used before the page connected it");
  return connected;
}
