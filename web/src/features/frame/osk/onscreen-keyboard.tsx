// The on-screen keyboard at the page's root: a panel along the bottom of the
// window that types into whichever text field has focus, on every page and
// over dialogs. Nothing of it is in the first screen's script: its state
// loads just after, and the panel the first time the keyboard opens.
import { useLazyPart } from "../../../platform/boot/lazy-part";
import { lazyModule } from "../../../platform/shell/lazy";

const loadMount = lazyModule(() => import("./osk-mount").then(({ OnScreenKeyboardMount }) => OnScreenKeyboardMount));

export function OnScreenKeyboard() {
  const Mount = useLazyPart(loadMount);
  return Mount ? <Mount /> : null;
}
