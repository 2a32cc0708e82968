// The page's dictionaries. Resources are bundled, so the first render already
// has its texts, in the language stored for this device (else English).
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { persistedState, safeLocalStorage } from "../lib/storage";
import { DEFAULT_LANGUAGE, isLanguage } from "./languages";
import enNav from "./en/nav.json";
import enAdmin from "./en/admin.json";
import arNav from "./ar/nav.json";
import arAdmin from "./ar/admin.json";
import frNav from "./fr/nav.json";
import frAdmin from "./fr/admin.json";

export const namespaces = ["auth", "nav", "pos", "admin", "ess"] as const;

export const i18n = i18next.createInstance();

const stored = persistedState(safeLocalStorage(), "pos_locale")?.locale;

void i18n.use(initReactI18next).init({
  lng: isLanguage(stored) ? stored : DEFAULT_LANGUAGE,
  fallbackLng: DEFAULT_LANGUAGE,
  ns: [...namespaces],
  defaultNS: "pos",
  resources: {
    en: { nav: enNav, admin: enAdmin },
    ar: { nav: arNav, admin: arAdmin },
    fr: { nav: frNav, admin: frAdmin },
  },
  initAsync: false,
  // React escapes what it renders; dictionary texts are never HTML.
  interpolation: { escapeValue: false },
  returnNull: false,
});
