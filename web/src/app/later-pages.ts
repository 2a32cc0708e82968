// The pages that the pairing and sign-in screens never lead through: those
// past sign-in, the browser's sign-in and the customer display. Their imports,
// and the lists of scripts each preloads, are here rather than in the route
// tree, so that the page's start does not carry them; the route tree loads
// this small script first, then the page.
export const laterPages = {
  landing: () => import("../landing/landing-page").then(({ LandingPage }) => ({ LandingPage })),
  webSignIn: () => import("../sign-in/web-sign-in-page").then(({ WebSignInPage }) => ({ WebSignInPage })),
  noAccess: () => import("../sign-in/no-access-page").then(({ NoAccessPage }) => ({ NoAccessPage })),
  customerDisplay: () => import("../display/board").then(({ CustomerDisplayPage }) => ({ CustomerDisplayPage })),
  sale: () => import("../sale/sale-page").then(({ SalePage }) => ({ SalePage })),
  reports: () => import("../reports/reports-page").then(({ ReportsPage }) => ({ ReportsPage })),
  tillLayout: () => import("../till-layout/till-layout").then(({ TillLayout }) => ({ TillLayout })),
  sync: () => import("../sync/sync-page").then(({ SyncPage }) => ({ SyncPage })),
  connect: () => import("../sign-in/connect-page").then(({ ConnectPage }) => ({ ConnectPage })),
};
