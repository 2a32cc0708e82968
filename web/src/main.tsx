// The page's start: what must hold before the first paint, then the first
// render. Each step runs in this order; the till's update client and its
// revert report start with the page's root (web/src/update).
import "@fontsource/ibm-plex-sans-arabic/300.css";
import "@fontsource/ibm-plex-sans-arabic/400.css";
import "@fontsource/ibm-plex-sans-arabic/500.css";
import "@fontsource/ibm-plex-sans-arabic/600.css";
import "@fontsource/ibm-plex-sans-arabic/700.css";
// Of the component library's stylesheet, the first screen takes only its
// base (the page's type, sizes and colours); each part drawn with the
// library imports its components' own.
import "@mantine/core/styles/baseline.css";
import "@mantine/core/styles/default-css-variables.css";
import "@mantine/core/styles/global.css";
import "./app/styles/frame.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { setMediaBaseUrl } from "./platform/config/build";
import { applyDirectionBeforePaint, applyThemeBeforePaint, markOverlayTitleBar } from "./app/boot/first-paint";
import { installScrollingMarker } from "./app/boot/scrolling";
import { installClientErrorReporter } from "./platform/errors/install";
import { installStallDetector } from "./platform/errors/stall-detector";
import { restorePersonLocale } from "./platform/i18n/locale-store";
import { followTheme } from "./platform/theme/theme-store";
import { safeLocalStorage } from "./domain/lib/storage";
import { isDesktopApple } from "./platform/shell/platform";
import { dictionariesReady } from "./platform/i18n";
import { App } from "./app/app";
import { createPageContext } from "./app/page-context";
import { createAppRouter } from "./app/router";
import { startPageLoopsOnSignIn } from "./app/loops/loops-on-sign-in";
import { bus } from "./platform/bus/bus";
import { connectPageOfflineEngine } from "./platform/offline/offline-engine-ports";

const root = document.documentElement;
const storage = safeLocalStorage();

// The offline engine takes the page's shell, session and terminal from here on.
connectPageOfflineEngine();
setMediaBaseUrl();
applyThemeBeforePaint({
  root,
  storage,
  prefersDark: () => window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? true,
});
markOverlayTitleBar(root, isDesktopApple());
applyDirectionBeforePaint({ root, storage });
installScrollingMarker(document);
// The page's shared objects, made once and handed to every route; the error
// reporter among them, which the page's handlers are given.
const context = createPageContext();
const router = createAppRouter(context);
// The background loops follow the person and the till for the page's life,
// from the first sign-in.
startPageLoopsOnSignIn(context);
installClientErrorReporter(window, context.errors);
installStallDetector(document, context.errors);
// The browser tests reach the screens as the page's own parts do, over the bus.
Object.defineProperty(window, "__tivraBus", { value: bus });
followTheme();
// Nobody is signed in yet; the session restores the person's language when one is.
restorePersonLocale(null);

// The first screen's texts load while the rest above starts; the screen is
// drawn once they are in (a dictionary that fails to load leaves its keys).
const container = document.getElementById("root");
if (container) {
  void dictionariesReady.finally(() => {
    createRoot(container).render(
      <StrictMode>
        <App queryClient={context.queryClient} router={router} />
      </StrictMode>,
    );
  });
}
