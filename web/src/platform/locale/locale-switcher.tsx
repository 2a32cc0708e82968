// The language switcher: a small menu that shows the short label of the
// language in force. Before anyone signs in it sets the device's language;
// for a signed-in person it keeps their choice and tells the server, warning
// when the choice stays on this device only.
//
// The sign-in screen shows it, so its button is drawn at once; the menu and
// the component library's pieces it needs load behind it. A press before
// they have loaded opens the menu when they have (and tries a failed load
// again).
import { useState } from "react";
import { useLazyPart } from "../boot/lazy-part";
import { lazyModule } from "../shell/lazy";
import { LanguageButton } from "./language-button";

export { LOCALE_KEPT_TOAST_KEY } from "./choose-language";

const loadMenu = lazyModule(() => import("./locale-menu"));

export function LocaleSwitcher() {
  const [presses, setPresses] = useState(0);
  const menu = useLazyPart(loadMenu, true, presses);
  if (!menu) return <LanguageButton onClick={() => setPresses((count) => count + 1)} />;
  return <menu.LocaleMenu openAtStart={presses > 0} />;
}
