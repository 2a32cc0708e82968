// Every procedure the page names, and what becomes of a call of it: whether
// the offline link answers it on the till, refuses it or passes it on while
// the server is out of reach, and whether it waits its turn in the till's
// cart queue. The table is exhaustive over the contract's procedures, so a
// procedure added to the contract does not compile until it is routed here.
import type { ProcedureName } from "../../../../contract/server";
import type { LocalCartPath } from "../../domain/offline/basket/local-procedures";

/**
 * The till's procedures the page already routes or keys its reads by that
 * the server's contract does not declare yet; each leaves this list when the
 * contract declares it (the check below fails until it does).
 */
export type PendingProcedure =
  "pos.cart.fire" | "pos.cart.recall" | "pos.cart.listHeld" | "pos.cart.clearDeliveryFee" | "restaurant.kds.cartStatus";

/** A procedure the page names. */
export type PageProcedure = ProcedureName | PendingProcedure;

/** A name in both lists would be routed twice. */
const pendingIsNotDeclared: [Extract<PendingProcedure, ProcedureName>] extends [never] ? true : Extract<PendingProcedure, ProcedureName> =
  true;
void pendingIsNotDeclared;

/**
 * Where a call goes while the server cannot be reached, or while the till
 * holds a basket the server has not seen:
 * - `server`: to the server, refused in words while it is out of reach;
 * - `basket`: answered from the local basket;
 * - `lookup`: a scanned code, answered from the catalogue on the till;
 * - `kitchen`: fired to the kitchen from the local basket;
 * - `parking`: parked, recalled or listed on the till;
 * - `customers`: answered from the customer cache;
 * - `printers`: answered from the printer assignments the warm-up cached;
 * - `priced`: refused with its own sentence, as only the server prices it;
 * - `payment`: carries the unsent basket, or is rung on the till;
 * - `drawer`: a drawer movement, recorded on the till.
 */
export type OfflineRoute =
  "server" | "basket" | "lookup" | "kitchen" | "parking" | "customers" | "printers" | "priced" | "payment" | "drawer";

export interface Route {
  offline: OfflineRoute;
  /** The server first hears which of its carts the till superseded. */
  handBack?: true;
  /** It may take back what the kitchen has, so the server must hold the basket first. */
  takeBack?: true;
  /** The server's held order is copied to the till after it. */
  keepsCopy?: true;
  /** A change of the till's cart: it waits its turn in the cart queue. */
  queued?: true;
}

export const ROUTES = {
  "auth.me": { offline: "server" },
  "auth.logout": { offline: "server", keepsCopy: true },
  "auth.refreshPosToken": { offline: "server" },
  "auth.refreshWebToken": { offline: "server" },
  "auth.posTerminalUsers": { offline: "server" },
  "auth.posTerminalForgetTile": { offline: "server" },
  "auth.posTerminalPinLogin": { offline: "server" },
  "auth.posTerminalPinLoginByEmail": { offline: "server" },
  "auth.posTerminalLogin": { offline: "server" },
  "auth.webLogin": { offline: "server" },
  "auth.completeNewPassword": { offline: "server" },
  "auth.posTerminalVerifierStanding": { offline: "server" },
  "auth.myLocale": { offline: "server" },
  "auth.setMyLocale": { offline: "server" },
  "pos.register.list": { offline: "server" },
  "pos.shifts.getCurrent": { offline: "server" },
  "pos.terminals.redeemPairingCode": { offline: "server" },
  "pos.terminals.unpairSelf": { offline: "server" },
  "business.mode": { offline: "server" },
  "module.enabled": { offline: "server" },
  "restaurant.kds.customerBoard": { offline: "server" },
  "restaurant.kds.displayEnabled": { offline: "server" },
  "pos.printJobs.claimNext": { offline: "server" },
  "pos.printJobs.renderClaimed": { offline: "server" },
  "pos.printJobs.reportPrinted": { offline: "server" },
  "pos.printJobs.reportFailed": { offline: "server" },
  "ai.mcp.client": { offline: "server" },
  "ai.mcp.approve": { offline: "server" },
  "catalog.list": { offline: "server" },
  "catalog.categories": { offline: "server" },
  "catalog.categoryList": { offline: "server" },
  "catalog.pinnedIds": { offline: "server" },
  "catalog.setPinned": { offline: "server" },
  "catalog.get": { offline: "server" },
  "catalog.changesSince": { offline: "server" },
  "catalog.bundles.sellable": { offline: "server" },
  "catalog.variantCost": { offline: "server" },
  "restaurant.modifiers.getProductModifiers": { offline: "server" },
  "production.bom.getProductComposition": { offline: "server" },
  "pos.register.get": { offline: "server" },
  "advancedInventory.location.get": { offline: "server" },
  "inventory.getVariantStockAtLocation": { offline: "server" },
  "advancedInventory.cycleCount.createQuickCount": { offline: "server" },
  "advancedInventory.cycleCount.listWithItems": { offline: "server" },
  "production.waste.record": { offline: "server" },
  "pos.lookupBarcode": { offline: "lookup" },
  "pos.unknownScans.record": { offline: "server" },
  "pos.unknownScans.quickAddAvailable": { offline: "server" },
  "pos.unknownScans.quickAdd": { offline: "server" },
  "pos.unknownScans.link": { offline: "server" },
  "catalog.sharedCatalogue.suggest": { offline: "server" },
  "pos.warmup": { offline: "server" },
  "pos.offline.snapshot": { offline: "server" },
  "pos.cart.get": { offline: "basket", handBack: true },
  "pos.cart.addItem": { offline: "basket", queued: true },
  "pos.cart.updateItem": { offline: "basket", takeBack: true, queued: true },
  "pos.cart.removeItem": { offline: "basket", takeBack: true, queued: true },
  "pos.cart.removeItems": { offline: "basket", takeBack: true, queued: true },
  "pos.cart.clear": { offline: "basket", takeBack: true, queued: true },
  "pos.cart.changePack": { offline: "priced", queued: true },
  "pos.cart.setItemNote": { offline: "basket", queued: true },
  "pos.cart.setIdentity": { offline: "basket", queued: true },
  "pos.cart.updateItemModifiers": { offline: "priced", queued: true },
  "pos.cart.addBundle": { offline: "priced", queued: true },
  "pos.cart.addSplit": { offline: "priced", queued: true },
  "pos.cart.setCustomer": { offline: "basket", queued: true },
  "pos.cart.setEmployee": { offline: "priced", queued: true },
  "pos.cart.setDeliveryApp": { offline: "basket", queued: true },
  "pos.cart.setDeliveryFee": { offline: "basket" },
  "pos.cart.listOpen": { offline: "parking", handBack: true },
  "pos.cart.switchTo": { offline: "parking", keepsCopy: true, queued: true },
  "pos.cart.setAside": { offline: "parking", keepsCopy: true, queued: true },
  "pos.cart.hold": { offline: "parking", keepsCopy: true, queued: true },
  "pos.cart.adoptBasket": { offline: "priced" },
  "pos.cart.retireSuperseded": { offline: "priced" },
  "pos.shifts.open": { offline: "server" },
  "pos.shifts.floatCheck": { offline: "server" },
  "pos.shifts.recordFloat": { offline: "server" },
  "pos.shifts.close": { offline: "server", keepsCopy: true },
  "pos.reports.shiftSummary": { offline: "server" },
  "pos.reports.shiftClose": { offline: "server" },
  "pos.reports.dailySummary": { offline: "server" },
  "pos.reports.cashierPerformance": { offline: "server" },
  "pos.returns.lookupOrder": { offline: "server" },
  "pos.returns.create": { offline: "server" },
  "pos.returns.createWithOverride": { offline: "server" },
  "pos.returns.getPending": { offline: "server" },
  "pos.returns.cancelExchange": { offline: "server" },
  "business.drawerPolicy.get": { offline: "server" },
  "business.orderTypes.get": { offline: "server" },
  "business.noteChips.get": { offline: "server" },
  "business.shiftVarianceApproval.get": { offline: "server" },
  "customer.search": { offline: "customers" },
  "customer.get": { offline: "server" },
  "customer.create": { offline: "server" },
  "customer.addresses.list": { offline: "customers" },
  "customer.addresses.add": { offline: "server" },
  "customer.addresses.update": { offline: "server" },
  "customer.addresses.setDefault": { offline: "server" },
  "customer.addresses.delete": { offline: "server" },
  "customer.locations.list": { offline: "server" },
  "customer.offline.changesSince": { offline: "server" },
  "customer.offline.page": { offline: "server" },
  "loyalty.card.getByCustomer": { offline: "server" },
  "loyalty.card.enroll": { offline: "server" },
  "deliveryApps.forTill": { offline: "server" },
  "pos.employeeSales.config": { offline: "server" },
  "pos.employeeSales.employees": { offline: "server" },
  "delivery.zones.list": { offline: "server" },
  "restaurant.tables.areaList": { offline: "server" },
  "restaurant.tables.tableList": { offline: "server" },
  "orders.getAll": { offline: "server" },
  "pos.feedback.start": { offline: "server" },
  "settings.getUserSettings": { offline: "server" },
  "settings.updateUserPreferences": { offline: "server" },
  "documents.recordDelivery": { offline: "server" },
  "documents.listDeliveries": { offline: "server" },
  "documents.reverseDelivery": { offline: "server" },
  "documents.deliverySummaries": { offline: "server" },
  "documents.deliveryContact": { offline: "server" },
  "pos.printerConfig.resolveTarget": { offline: "server" },
  "pos.printJobs.listForDocument": { offline: "server" },
  "pos.printJobs.enqueue": { offline: "server" },
  "pos.receipt": { offline: "server" },
  "pos.receiptTemplate.get": { offline: "server" },
  "pos.receiptTemplate.language": { offline: "server" },
  "pos.businessInfo": { offline: "server" },
  "pos.printerConfig.get": { offline: "printers" },
  "pos.transactions.lastCompletedSale": { offline: "server" },
  "pos.transactions.listByShift": { offline: "server" },
  "pos.transactions.list": { offline: "server" },
  "pos.transactions.stats": { offline: "server" },
  "pos.transactions.getWithItems": { offline: "server" },
  "pos.void.create": { offline: "server" },
  "pos.void.createWithOverride": { offline: "server" },
  "pos.cart.recordBillPrint": { offline: "priced" },
  "pos.shifts.recordDrawerEvent": { offline: "drawer" },
  "pos.processPayment": { offline: "payment", queued: true },
  "pos.paymentTaken": { offline: "server" },
  "business.cashRounding.get": { offline: "server" },
  "business.currencyConfig.get": { offline: "server" },
  "business.paymentMethods.get": { offline: "server" },
  "business.denominations.get": { offline: "server" },
  "discount.applyLineDiscount": { offline: "server", queued: true },
  "discount.applyBulkLineDiscount": { offline: "server", queued: true },
  "discount.removeLineDiscount": { offline: "server", queued: true },
  "discount.rules.list": { offline: "server" },
  "discount.reasonCodes.list": { offline: "server" },
  "pos.replayQueuedSale": { offline: "server" },
  "pos.carryQueuedSale": { offline: "server" },
  "pos.shifts.replayDrawerEvent": { offline: "server" },
  "pos.shifts.carryDrawerEvent": { offline: "server" },
  "pos.terminals.reportOutbox": { offline: "server" },
  "pos.users.page": { offline: "server" },
  "pos.users.getById": { offline: "server" },
  // The back-office frame's tab counts.
  "inventory.shortfalls.openCount": { offline: "server" },
  "accounting.postingFailures.count": { offline: "server" },
  // The back office's money entry pieces.
  "treasury.list": { offline: "server" },
  "accounting.paymentTerms.list": { offline: "server" },
  "suppliers.search": { offline: "server" },
  "catalog.entrySearch": { offline: "server" },
  "pos.cart.fire": { offline: "kitchen" },
  "pos.cart.recall": { offline: "parking" },
  "pos.cart.discardHeld": { offline: "parking" },
  "pos.cart.listHeld": { offline: "parking", handBack: true },
  "pos.cart.clearDeliveryFee": { offline: "basket" },
  "restaurant.kds.cartStatus": { offline: "server" },
  "pos.shifts.drawerEvents": { offline: "server" },
  // Shift history and a salesperson's own commissions.
  "pos.shifts.list": { offline: "server" },
  "pos.shifts.get": { offline: "server" },
  "commission.mine.summary": { offline: "server" },
  "commission.mine.records": { offline: "server" },
  "commission.mine.payouts": { offline: "server" },
  // the account page and the business profile
  "auth.myProfile": { offline: "server" },
  "auth.myBackOfficeBusinesses": { offline: "server" },
  "auth.switchWebBusiness": { offline: "server" },
  "auth.updateMyProfile": { offline: "server" },
  "auth.changePassword": { offline: "server" },
  "auth.changeMyPin": { offline: "server" },
  "auth.removeMyPin": { offline: "server" },
  "pos.terminals.myTiles": { offline: "server" },
  "pos.terminals.setMyTile": { offline: "server" },
  "pos.terminals.revoke": { offline: "server" },
  "business.profile": { offline: "server" },
  "business.updateProfile": { offline: "server" },
  "business.defaultPhoneCountry.get": { offline: "server" },
  "business.defaultPhoneCountry.set": { offline: "server" },
  "business.offlineSelling.get": { offline: "server" },
  "business.offlineSelling.set": { offline: "server" },
  "media.getUploadUrl": { offline: "server" },
} as const satisfies Record<PageProcedure, Route>;

type Routes = typeof ROUTES;

/** A change that goes through the till's cart queue. */
export type QueuedProcedure = { [P in PageProcedure]: Routes[P] extends { queued: true } ? P : never }[PageProcedure];

// The local basket answers exactly the procedures routed to it.
type BasketRouted = { [P in PageProcedure]: Routes[P] extends { offline: "basket" } ? P : never }[PageProcedure];
const basketAnswersItsRoutes: [BasketRouted] extends [LocalCartPath]
  ? [LocalCartPath] extends [BasketRouted]
    ? true
    : BasketRouted
  : LocalCartPath = true;
void basketAnswersItsRoutes;

/** The route of a call; a path the page does not name goes to the server. */
export function routeOf(path: string): Route {
  return Object.hasOwn(ROUTES, path) ? ROUTES[path as PageProcedure] : { offline: "server" };
}

/** The procedures whose route the test accepts. */
export function proceduresRouted(test: (route: Route) => boolean): ReadonlySet<string> {
  return new Set(Object.entries(ROUTES as Record<string, Route>).flatMap(([path, route]) => (test(route) ? [path] : [])));
}
