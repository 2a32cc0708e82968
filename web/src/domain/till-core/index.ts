// The till's arithmetic and rules, free of the DOM, React and the stores:
// exact money, pricing, tax, scanning, payment, shortcuts, the calculator,
// the shift close, reports and the small rules of the selling screens. Clock,
// storage, rate and configuration are passed in.
export * from "./tender-preview";
export * from "./cart";
export * from "./quantity";
export * from "./display";
export * from "./pricing";
export * from "./scan-buffer";
export * from "./scale-labels";
export * from "./serials";
export * from "./payment-plan";
export * from "./shortcuts";
export * from "./calculator";
export * from "./drawer";
export * from "./shift";
export * from "./reports";
export * from "./shift-report";
export * from "./osk";
export * from "./catalogue-layout";
export * from "./variant-order";
export * from "./sale-screen";
export * from "./bill";
export * from "./discount-entry";
export * from "./cart-selection";
export * from "./split-item";
export * from "./return-lines";
export * from "./return-refund";
export * from "./drawer-movement";
export * from "./drawer-log";
export * from "./commissions";
export * from "./shift-history";
// The stock screens, the lookup field, held orders and the transaction lists.
export * from "./quick-stock";
export * from "./product-lookup";
export * from "./open-orders";
export * from "./transactions";
