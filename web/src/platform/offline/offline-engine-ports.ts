// The page's own ports of the offline engine: the shell's commands, the
// connectivity monitor, the session and till-session stores, the paired
// terminal, the till-settings state and the page's bus. The page's start
// connects them before anything else runs (main.tsx), and so does the
// tests' set-up.
import { connectOfflineEngine, type OfflinePorts } from "../../domain/offline/till-ports";
import { bus, tell } from "../bus/bus";
import { getConnectivity, lastServerAnswerAt, onStatusChange } from "../server/connectivity";
import { signedInUser } from "../session/session-store";
import { chosenRegister, currentShiftOpener } from "../session/till-session";
import { callCommand } from "../shell/commands";
import { isDesktop } from "../shell/platform";
import { currentTerminal } from "../terminal/identity";

// The screens' settings state loads with the screens that read it, not with the first one.
const tillSettingsState = () => import("./till-settings-state");

// Each port reads the page's module when it is called, not when this one
// loads, so a test's stand-in for one of them is the one the engine reaches.
export const pageOfflinePorts: OfflinePorts = {
  shell: { isDesktop: () => isDesktop(), sql: (name, args) => callCommand(name, args) },
  connectivity: {
    status: () => getConnectivity().status,
    onStatusChange: (listener) => onStatusChange(listener),
    lastServerAnswerAt: () => lastServerAnswerAt(),
  },
  session: {
    person: () => {
      const user = signedInUser();
      return user ? { id: user.id, name: user.name, permissions: user.permissions } : null;
    },
    chosenRegister: () => chosenRegister(),
    shiftOpener: () => currentShiftOpener(),
  },
  terminal: () => {
    const terminal = currentTerminal();
    return terminal ? { terminalId: terminal.terminalId, businessId: terminal.businessId, registerId: terminal.registerId } : null;
  },
  tillSettings: {
    set: async (businessId, settings, registerName) => (await tillSettingsState()).setTillSettings(businessId, settings, registerName),
    replace: async (businessId, settings) => (await tillSettingsState()).replaceTillSettings(businessId, settings),
    reset: async () => (await tillSettingsState()).resetTillSettingsState(),
  },
  warmupAsks: {
    ask: () => void tell("offline:warm-up"),
    listen: (listener) => bus.register("offline:warm-up", () => void listener()),
  },
};

export function connectPageOfflineEngine(): void {
  connectOfflineEngine(pageOfflinePorts);
}
