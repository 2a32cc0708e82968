// The page's dictionaries. Resources are bundled, so the first render already
// has its texts; other languages and namespaces join the same instance.
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import nav from "./en/nav.json";
import admin from "./en/admin.json";

export const namespaces = ["auth", "nav", "pos", "admin", "ess"] as const;

export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  lng: "en",
  fallbackLng: "en",
  ns: [...namespaces],
  defaultNS: "nav",
  resources: { en: { nav, admin } },
  initAsync: false,
  // React escapes what it renders; dictionary texts are never HTML.
  interpolation: { escapeValue: false },
  returnNull: false,
});
