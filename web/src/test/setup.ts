// Shared set-up of the page's tests: a clean DOM, storage and shell between
// tests, and the browser facilities jsdom lacks.
import { afterEach, beforeEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";
import { i18n, loadDictionaries } from "../platform/i18n";
// Loaded lazily by the page; loaded here once so a test's calls settle in a tick.
import "../platform/shell/invoke";
import { connectOfflinePorts } from "./offline-ports";

// The test command runs Vitest beside ctest and the sanitizers' builds, where
// a render and its stand-in's answers can take longer than Testing Library's
// default second; a wait that is met returns as soon as it is, so only a
// failing one takes longer.
configure({ asyncUtilTimeout: 5000 });

// Every text of every language in place before the first test, as if each
// screen had loaded its namespaces, so that a test's render shows its texts.
for (const [language, trees] of Object.entries(await loadDictionaries())) {
  for (const [namespace, tree] of Object.entries(trees)) i18n.addResourceBundle(language, namespace, tree, true, true);
}

if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

// The offline engine works with the page's own ports, as at the page's start;
// a test that stands in for one connects its own after this.
beforeEach(connectOfflinePorts);

afterEach(() => {
  cleanup();
  delete window.__TIVRA__;
  // Undo setBrowserPlatform: the own property shadows jsdom's getter.
  delete (window.navigator as { platform?: string }).platform;
  window.localStorage.clear();
  window.sessionStorage.clear();
  document.documentElement.className = "";
  document.documentElement.removeAttribute("data-titlebar");
  document.documentElement.lang = "en";
  document.documentElement.dir = "ltr";
  if (i18n.language !== "en") void i18n.changeLanguage("en");
});
