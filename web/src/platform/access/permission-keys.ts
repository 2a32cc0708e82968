// Every permission key the server may hand over with a user, family by
// family. A key is its family followed by one of the listed endings.
const families: Record<string, string> = {
  "admin.orders.": "view update_status confirm cancel add_note update_address",
  "admin.inventory.":
    "view create update delete adjust location.view location.create location.update location.delete batch.view batch.create batch.update transfer.view transfer.create transfer.approve transfer.receive transfer.cancel cycle_count.view cycle_count.create cycle_count.record cycle_count.review cycle_count.apply costing.view costing.configure reorder.view reorder.create reorder.update reorder.delete transfer_request.view transfer_request.create transfer_request.review transfer_request.approve transfer_request.reject transfer_request.cancel location.hierarchy location.set_main",
  "admin.catalog.": "view create update delete cost.view",
  "admin.pharmacy.": "moph.view moph.update",
  "admin.dashboard.": "view",
  "admin.analytics.": "view",
  "admin.ai.": "use policy.manage usage.view actions.confirm mcp.connect",
  "admin.settings.": "view update_store update_preferences update_system",
  "admin.suppliers.": "view create update delete",
  "admin.payments.": "view confirm mark_failed",
  "admin.currency.": "view set_rate",
  "admin.modules.": "view manage",
  "admin.discount.": "view manage",
  "admin.business.": "view update view_config update_config",
  "admin.purchasing.":
    "po.view po.create po.update po.approve po.cancel grn.view grn.create grn.complete landedCost.view landedCost.create landedCost.post landedCost.cancel invoice.view invoice.create invoice.update invoice.match return.view return.create return.post return.void supplierPrice.view supplierPrice.create supplierPrice.update supplierPrice.delete",
  "admin.sales.":
    "invoice.view invoice.create invoice.update invoice.issue invoice.void creditNote.view creditNote.create creditNote.issue creditNote.void delivery.view delivery.create delivery.dispatch delivery.deliver delivery.driver.view delivery.driver.create delivery.driver.update delivery.driver.delete",
  "admin.uom.": "view create update delete conversion.view conversion.create conversion.update conversion.delete",
  "admin.production.":
    "bom.view bom.create bom.update bom.delete order.view order.create order.start order.complete order.cancel waste.view waste.create demand.view demand.create demand.approve demand.execute modifier.view modifier.create modifier.update modifier.delete",
  "pos.sale.": "create void void_fired employee",
  "pos.return.": "create",
  "pos.cash.": "drop payout",
  "pos.shift.": "open close view_own view_all close_any",
  "pos.menu.":
    "sell returns cash transactions reports open_orders stock_count waste tables kitchen deliveries my_commissions my_payslips my_leave",
  "pos.transaction.": "view_all",
  "pos.report.": "daily_summary shift_summary cashier_performance",
  "pos.register.": "view create update",
  "pos.user.": "view create update delete",
  "pos.override.": "provide request approve_own_credit",
  "pos.audit.": "view_own view_all export",
  "pos.discount.": "apply override_max",
  "pos.inventory.": "view adjust transfer cycle_count transfer_receive",
  "pos.price.": "override",
  "pos.customer.": "view create update address.add",
  "pos.product.": "quick_add quick_add_alerts",
  "pos.eod.": "run view_reports",
  "pos.business.": "view",
  "pos.role.": "view create update delete",
  "pos.terminals.": "view manage",
  "pos.loyalty.": "view redeem adjust",
  "admin.loyalty.": "manage",
  "admin.restaurant.":
    "table.view table.create table.update table.delete kds.view kds.create kds.update course.view course.create course.update course.delete",
  "pos.restaurant.": "table.view table.update_status kds.view kds.send kds.update",
  "pos.production.": "modifier.view",
  "admin.delivery.":
    "zone.view zone.create zone.update zone.delete driver.view driver.create driver.update driver.delete order.view app.view app.manage app.correct_number",
  "pos.delivery.": "view create assign take update_status override_fee",
  "admin.accounting.": "view create post admin reconcile",
  "admin.tax.": "view file admin",
  "admin.channels.": "view create update delete sync logs webhooks",
  "admin.commission.": "view configure approve report",
  "pos.commission.": "view_own",
  "admin.consignment.": "view create update settle report",
  "admin.document.": "delivery.record",
  "admin.customer.": "segment notes merge analytics",
  "admin.hr.": "view org.manage employee.manage contract.manage",
  "hr.self.": "view",
  "admin.payroll.": "view run approve pay config",
  "admin.menus.": "view create update delete publish",
  "pos.menus.": "item.set_availability",
};

export const PERMISSION_KEYS: readonly string[] = Object.entries(families).flatMap(([family, endings]) =>
  endings.split(" ").map((ending) => family + ending),
);

/** Every key of a family ("admin.sales."), or those of its listed endings. */
export function keysOf(family: string, endings?: string): string[] {
  if (endings === undefined) return PERMISSION_KEYS.filter((key) => key.startsWith(family));
  return endings.split(" ").map((ending) => family + ending);
}
