// The pages that the pairing and sign-in screens never lead through: those
// past sign-in, the browser's sign-in and the customer display. Their imports,
// and the lists of scripts each preloads, are here rather than in the route
// tree, so that the page's start does not carry them; the route tree loads
// this small script first, then the page.
export const laterPages = {
  landing: () => import("../features/sign-in/landing/landing-page").then(({ LandingPage }) => ({ LandingPage })),
  webSignIn: () => import("../features/sign-in/web-sign-in-page").then(({ WebSignInPage }) => ({ WebSignInPage })),
  noAccess: () => import("../features/sign-in/no-access-page").then(({ NoAccessPage }) => ({ NoAccessPage })),
  customerDisplay: () => import("../features/display/board").then(({ CustomerDisplayPage }) => ({ CustomerDisplayPage })),
  sale: () => import("./sale-screen").then(({ SaleScreen }) => ({ SalePage: SaleScreen })),
  reports: () => import("../features/shift/reports/reports-page").then(({ ReportsPage }) => ({ ReportsPage })),
  returns: () => import("../features/returns/returns-page").then(({ ReturnsPage }) => ({ ReturnsPage })),
  quickCount: () => import("../features/quick-stock/quick-count-page").then(({ QuickCountPage }) => ({ QuickCountPage })),
  quickWaste: () => import("../features/quick-stock/quick-waste-page").then(({ QuickWastePage }) => ({ QuickWastePage })),
  cash: () => import("../features/cash/cash-page").then(({ CashPage }) => ({ CashPage })),
  tillLayout: () => import("./till-layout/till-layout").then(({ TillLayout }) => ({ TillLayout })),
  sync: () => import("../features/sync/sync-page").then(({ SyncPage }) => ({ SyncPage })),
  deviceSettings: () => import("./device-settings-page").then(({ DeviceSettingsPage }) => ({ DeviceSettingsPage })),
  settingsLayout: () => import("../features/settings/settings-layout").then(({ SettingsLayout }) => ({ SettingsLayout })),
  preferences: () => import("../features/settings/preferences/preferences-page").then(({ PreferencesPage }) => ({ PreferencesPage })),
  notifications: () =>
    import("../features/settings/notifications/notifications-page").then(({ NotificationsPage }) => ({ NotificationsPage })),
  support: () => import("../features/settings/support/support-page").then(({ SupportPage }) => ({ SupportPage })),
  connect: () => import("../features/sign-in/connect-page").then(({ ConnectPage }) => ({ ConnectPage })),
  account: () => import("../features/settings/account/account-page").then(({ AccountPage }) => ({ AccountPage })),
  businessProfile: () =>
    import("../features/settings/business/business-profile-page").then(({ BusinessProfilePage }) => ({ BusinessProfilePage })),
  kitViewsDemo: () => import("../features/kit-demo/views-demo").then(({ KitViewsDemo }) => ({ KitViewsDemo })),
  myCommissions: () => import("../features/commissions/my-commissions-page").then(({ MyCommissionsPage }) => ({ MyCommissionsPage })),
  shiftHistory: () => import("../features/shift-history/shift-history-page").then(({ ShiftHistoryPage }) => ({ ShiftHistoryPage })),
  openOrders: () => import("../features/open-orders/open-orders-page").then(({ OpenOrdersPage }) => ({ OpenOrdersPage })),
  transactions: () => import("../features/transactions/transactions-page").then(({ TransactionsPage }) => ({ TransactionsPage })),
  transactionHistory: () =>
    import("../features/transactions/history-page").then(({ TransactionHistoryPage }) => ({ TransactionHistoryPage })),
  workspaceHub: () => import("../features/frame/hub-page").then(({ WorkspaceHubPage }) => ({ WorkspaceHubPage })),
};
