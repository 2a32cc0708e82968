// The sale screen's choices kept on the device (the catalogue's layouts, the
// cart's density, the stock filter): the settings' Preferences changes them
// too, so they live in the platform's store of them.
export {
  resetSalePrefsForTests,
  useSalePrefs,
  type CartDensity,
  type CatalogueLayout,
  type SalePrefs,
} from "../../platform/settings/sale-prefs";
