// A business's tender settings as the server sends them, every part readable.
/** Tender settings this till reads whole. */
export const TENDER_SETTINGS = {
  cashRounding: { rules: { USD: { step: "0.05", mode: "nearest" }, LBP: { step: "5000", mode: "up" } }, tenders: "cash" },
  currencyConfig: {
    primary: "USD",
    secondary: "LBP",
    primaryLocale: "en-US",
    secondaryLocale: "ar-LB",
    primaryDecimals: 2,
    secondaryDecimals: 0,
  },
  paymentMethods: [
    { method: "cash", enabled: true },
    { method: "card", label: "Visa", enabled: false },
  ],
  denominations: [1, 5, 10],
  orderTypes: { enabled: ["takeaway", "dine_in"], default: "takeaway" },
  drawerPolicy: "shared",
  deliveryApps: [{ id: "app1", name: "Toters", customerId: "c1", orderNumberRequired: true }],
};
