// The on-screen keyboard at the page's root: a panel along the bottom of the
// window that types into whichever text field has focus, on every page and
// over dialogs. Only the open state is read up front; the panel's script
// loads the first time it opens.
import { useLazyPart } from "../boot/lazy-part";
import { lazyModule } from "../shell/lazy";
import { useOnScreenKeyboard } from "./osk-store";

const loadPanel = lazyModule(() => import("./osk-panel").then(({ OnScreenKeyboardPanel }) => OnScreenKeyboardPanel));

export function OnScreenKeyboard() {
  const open = useOnScreenKeyboard((state) => state.open);
  const Panel = useLazyPart(loadPanel, open);
  return open && Panel ? <Panel /> : null;
}
