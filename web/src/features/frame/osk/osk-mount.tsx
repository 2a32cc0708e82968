// The keyboard's open state at the root: the panel, with its script and
// texts, loads the first time the keyboard opens.
import { useLazyPart } from "../../../platform/boot/lazy-part";
import { i18n } from "../../../platform/i18n";
import { lazyModule } from "../../../platform/shell/lazy";
import { useOnScreenKeyboard } from "./osk-store";

// Its texts come with it: the keyboard also opens on screens that load no till texts.
const loadPanel = lazyModule(async () => {
  const [{ OnScreenKeyboardPanel }] = await Promise.all([import("./osk-panel"), i18n.loadNamespaces("pos")]);
  return OnScreenKeyboardPanel;
});

export function OnScreenKeyboardMount() {
  const open = useOnScreenKeyboard((state) => state.open);
  const Panel = useLazyPart(loadPanel, open);
  return open && Panel ? <Panel /> : null;
}
