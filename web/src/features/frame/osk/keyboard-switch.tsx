// The on-screen keyboard's switch on the top bar. It toggles the keyboard
// without taking the focus from the field being typed in, so the keyboard
// opens onto that field.
import { Keyboard } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useOnScreenKeyboard } from "./osk-store";

export function KeyboardSwitch() {
  const { t } = useTranslation("pos");
  const open = useOnScreenKeyboard((state) => state.open);
  return (
    <button
      type="button"
      className="top-bar-tool is-wide-only"
      aria-label={t("osk.title")}
      title={t("osk.title")}
      aria-pressed={open}
      onPointerDown={(event) => event.preventDefault()}
      onClick={() => useOnScreenKeyboard.getState().toggle()}
    >
      <Keyboard size={16} aria-hidden="true" />
    </button>
  );
}
