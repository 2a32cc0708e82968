// What each of the till's shortcuts and chords does, given the layout's
// actions: entries that raise an in-page event reach the sale screen first,
// entries with a route go there, and the rest are named here.
import { TILL_EVENTS, TILL_SHORTCUTS, type ChordDef } from "../../domain/till-core/shortcuts";
import { offer, type BusName } from "../../platform/bus/bus";
import type { TillKeyHandlers } from "./till-keyboard";

export interface TillActions {
  newOrder(): void;
  holdOrder(): void;
  /** Asks to void the order on screen, when it has lines. */
  voidOrder(): void;
  openCalculator(): void;
  focusScanField(): void;
  lockScreen(): void;
  switchToBackOffice(): void;
  /** Folds or unfolds the side navigation's panel beside the rail. */
  toggleSidePanel(): void;
  navigate(path: string): void;
  /** Opens the drawer without a sale, recorded on the shift first. */
  openDrawer(): void;
  /** Runs `then` on the sale screen: at once there, else 100 ms after going there. */
  reachSale(then: () => void): void;
}

const OWN_HANDLERS: Record<string, (actions: TillActions) => void> = {
  newSale: (actions) => actions.newOrder(),
  holdOrder: (actions) => actions.holdOrder(),
  voidCart: (actions) => actions.voidOrder(),
  calculator: (actions) => actions.openCalculator(),
  openDrawer: (actions) => actions.openDrawer(),
  searchProducts: (actions) => actions.reachSale(actions.focusScanField),
  focusSearch: (actions) => actions.reachSale(actions.focusScanField),
  lockScreen: (actions) => actions.lockScreen(),
  switchMode: (actions) => actions.switchToBackOffice(),
  toggleAdmin: (actions) => actions.toggleSidePanel(),
  showShortcuts: () => offer(TILL_EVENTS.showShortcuts),
  showShortcutsHelp: () => offer(TILL_EVENTS.showShortcuts),
};

function raise(name: string, detail: unknown): void {
  // The table's events are the till's events, with the detail each carries.
  (offer as (name: BusName, ...detail: unknown[]) => boolean)(name as BusName, detail);
}

export function tillHandlers(actions: TillActions): TillKeyHandlers {
  const handlers: TillKeyHandlers = {};
  for (const def of TILL_SHORTCUTS) {
    const own = OWN_HANDLERS[def.id];
    if (own) handlers[def.id] = () => own(actions);
    else if (def.event) {
      const { name, detail } = def.event;
      const carried = name === TILL_EVENTS.applyDiscount ? { itemIds: null } : detail;
      handlers[def.id] = () => actions.reachSale(() => raise(name, carried));
    } else if (def.route) {
      const route = def.route;
      handlers[def.id] = () => actions.navigate(route);
    }
  }
  return handlers;
}

export function runChord(chord: ChordDef, actions: TillActions): void {
  if (chord.id === "switchMode") actions.switchToBackOffice();
  else if (chord.route) actions.navigate(chord.route);
}
