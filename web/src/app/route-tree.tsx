// The routes under the root: the sign-in and pairing screens, the customer
// display, and the signed-in areas with the guards that run before a page
// loads, reading the session from the router's context. Pages not built yet
// show their title only.
import { type AnyRoute, createRoute, Outlet, redirect } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { lazyPage } from "./boot/lazy-page";
import { movedPath, type Redirect } from "../platform/navigation/moved-paths";
import { BACK_OFFICE_PATHS, SELF_SERVICE_PATHS, SETTINGS_PATHS, TILL_PATHS, WORKSPACE_OVERVIEW_PATHS } from "../platform/navigation/paths";
import { safeRedirectTarget } from "../platform/navigation/redirect-target";
import { i18n, loadAreaTexts } from "../platform/i18n";
import { toast } from "../platform/notify/toast-store";
import { lazyModule } from "../platform/shell/lazy";
import { rememberAppPath } from "../platform/settings/app-path";
import { guardSession, type PageContext } from "./page-context";
import type { RootRoute } from "./router";

function go(target: Redirect | null): void {
  if (target) throw redirect({ to: target.to, search: target.search ?? {}, replace: target.replace ?? false });
}

/** Titles of pages still to come: the last fixed segment of the path. */
export function placeholderTitle(path: string): string {
  const segment =
    path
      .split("/")
      .filter((part) => part && !part.startsWith("$"))
      .pop() ?? "home";
  const words = segment.replace(/-/g, " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

function Placeholder({ path }: { path: string }) {
  return <h1 className="page-title">{placeholderTitle(path)}</h1>;
}

/** A settings page still to come (its path below "/settings") shows its name as the settings area lists it, in the person's language. */
function SettingsPlaceholder({ path }: { path: string }) {
  const { t } = useTranslation("admin");
  const key = path.slice(1).replace(/-(\w)/g, (_m, c: string) => c.toUpperCase());
  return <h1 className="page-title">{t(`settingsApp.items.${key}`, { defaultValue: placeholderTitle(path) })}</h1>;
}

// Each page module also exports its parts; only the page itself is loaded
// here. The screens before sign-in, and the frame around the signed-in pages,
// are listed here; the others through the small script of later pages.
const TillSignInPage = lazyPage(
  () => import("../features/sign-in/till-sign-in-page").then(({ TillSignInPage }) => ({ TillSignInPage })),
  "TillSignInPage",
);
const PairPage = lazyPage(() => import("../features/sign-in/pairing/pair-page").then(({ PairPage }) => ({ PairPage })), "PairPage");
const SignedInFrame = lazyPage(() => import("./session/signed-in-frame").then(({ SignedInFrame }) => ({ SignedInFrame })), "SignedInFrame");
const loadLaterPages = lazyModule(() => import("./later-pages").then(({ laterPages }) => laterPages));
const LandingPage = lazyPage(() => loadLaterPages().then((pages) => pages.landing()), "LandingPage");
const WebSignInPage = lazyPage(() => loadLaterPages().then((pages) => pages.webSignIn()), "WebSignInPage");
const NoAccessPage = lazyPage(() => loadLaterPages().then((pages) => pages.noAccess()), "NoAccessPage");
const CustomerDisplayPage = lazyPage(() => loadLaterPages().then((pages) => pages.customerDisplay()), "CustomerDisplayPage");
const SalePage = lazyPage(() => loadLaterPages().then((pages) => pages.sale()), "SalePage");
const ReportsPage = lazyPage(() => loadLaterPages().then((pages) => pages.reports()), "ReportsPage");
const ReturnsPage = lazyPage(() => loadLaterPages().then((pages) => pages.returns()), "ReturnsPage");
const QuickCountPage = lazyPage(() => loadLaterPages().then((pages) => pages.quickCount()), "QuickCountPage");
const QuickWastePage = lazyPage(() => loadLaterPages().then((pages) => pages.quickWaste()), "QuickWastePage");
const CashPage = lazyPage(() => loadLaterPages().then((pages) => pages.cash()), "CashPage");
const TillLayout = lazyPage(() => loadLaterPages().then((pages) => pages.tillLayout()), "TillLayout");
const SyncPage = lazyPage(() => loadLaterPages().then((pages) => pages.sync()), "SyncPage");
const DeviceSettingsPage = lazyPage(() => loadLaterPages().then((pages) => pages.deviceSettings()), "DeviceSettingsPage");
const ConnectPage = lazyPage(() => loadLaterPages().then((pages) => pages.connect()), "ConnectPage");
const AccountPage = lazyPage(() => loadLaterPages().then((pages) => pages.account()), "AccountPage");
const BusinessProfilePage = lazyPage(() => loadLaterPages().then((pages) => pages.businessProfile()), "BusinessProfilePage");
const SettingsLayout = lazyPage(() => loadLaterPages().then((pages) => pages.settingsLayout()), "SettingsLayout");
const PreferencesPage = lazyPage(() => loadLaterPages().then((pages) => pages.preferences()), "PreferencesPage");
const NotificationsPage = lazyPage(() => loadLaterPages().then((pages) => pages.notifications()), "NotificationsPage");
const SupportPage = lazyPage(() => loadLaterPages().then((pages) => pages.support()), "SupportPage");
// The back office's tiles, charts and paper together, for the browser tests; no navigation leads here.
const KitViewsDemo = lazyPage(() => loadLaterPages().then((pages) => pages.kitViewsDemo()), "KitViewsDemo");

const TransactionsPage = lazyPage(() => loadLaterPages().then((pages) => pages.transactions()), "TransactionsPage");
const TransactionHistoryPage = lazyPage(() => loadLaterPages().then((pages) => pages.transactionHistory()), "TransactionHistoryPage");

const WorkspaceHubPage = lazyPage(() => loadLaterPages().then((pages) => pages.workspaceHub()), "WorkspaceHubPage");
const HUB_PATHS = new Set<string>(WORKSPACE_OVERVIEW_PATHS);
const OpenOrdersPage = lazyPage(() => loadLaterPages().then((pages) => pages.openOrders()), "OpenOrdersPage");
const MyCommissionsPage = lazyPage(() => loadLaterPages().then((pages) => pages.myCommissions()), "MyCommissionsPage");
const ShiftHistoryPage = lazyPage(() => loadLaterPages().then((pages) => pages.shiftHistory()), "ShiftHistoryPage");

// The back office's pages built so far, beside the workspaces' hubs; the others show their title.
const BACK_OFFICE_PAGES: Record<string, () => ReactNode> = {
  "/shift-history": () => <ShiftHistoryPage />,
  "/transaction-history": () => <TransactionHistoryPage />,
};

function BackOfficePage({ path }: { path: string }) {
  const built = BACK_OFFICE_PAGES[path];
  if (built) return built();
  return HUB_PATHS.has(path) ? <WorkspaceHubPage path={path} /> : <Placeholder path={path} />;
}

// The till's pages built so far; the others show their title.
const TILL_PAGES: Record<string, () => ReactNode> = {
  "/sale": () => <SalePage />,
  "/reports": () => <ReportsPage />,
  "/open-orders": () => <OpenOrdersPage />,
  "/my-commissions": () => <MyCommissionsPage />,
  "/returns": () => <ReturnsPage />,
  "/quick-count": () => <QuickCountPage />,
  "/quick-waste": () => <QuickWastePage />,
  "/cash": () => <CashPage />,
  "/transactions": () => <TransactionsPage />,
};

// The settings pages built so far; the others show their name.
const SETTINGS_PAGES: Record<string, () => ReactNode> = {
  "/settings/sync": () => <SyncPage />,
  "/settings/account": () => <AccountPage />,
  "/settings/general": () => <BusinessProfilePage />,
  "/settings/device": () => <DeviceSettingsPage />,
  "/settings/preferences": () => <PreferencesPage />,
  "/settings/notifications": () => <NotificationsPage />,
  "/settings/support": () => <SupportPage />,
};

// The parent is any route rather than a union of this tree's: under a union,
// a page's address would be spelled from every parent's at once.
function page<Parent extends AnyRoute, const Path extends string>(parent: Parent, path: Path, component: () => ReactNode) {
  return createRoute({ getParentRoute: () => parent, path, component });
}

type PageRoute<Parent extends AnyRoute, Path extends string> = Path extends string ? ReturnType<typeof page<Parent, Path>> : never;

// One route per path of a list, the path as listed (the router drops its
// leading "/"). `map` would give them all one type whose path is the whole
// union, which names no page a link can check against; each route is made
// with its own path, so the narrower type is what it holds.
function pages<Parent extends AnyRoute, const Path extends string>(
  parent: Parent,
  paths: readonly Path[],
  component: (path: Path) => () => ReactNode,
) {
  return paths.map((path) => page(parent, path, component(path))) as PageRoute<Parent, Path>[];
}

// The pairing and sign-in screens go by the stored terminal: it is read
// before they draw, so neither shows a step it must leave at once.
function identityPage<const Path extends "pair" | "login">(root: RootRoute, path: Path, component: () => ReactNode) {
  return createRoute({
    getParentRoute: () => root,
    path,
    loader: async ({ context }) => {
      await context.terminal.load();
    },
    component,
  });
}

// The settings' rules load with the first settings page: nobody needs them to sign in.
const loadSettingsRules = lazyModule(async () => {
  const [catalogue, viewer, modules] = await Promise.all([
    import("../platform/settings/catalogue"),
    import("../platform/settings/viewer"),
    import("../platform/access/enabled-modules"),
  ]);
  const viewerOf = ({ session, queryClient }: Pick<PageContext, "session" | "queryClient">) => {
    const { user, sessionType } = session.getState();
    const { ids, loaded } = modules.knownModules(queryClient);
    return viewer.settingsViewer({ user, sessionType, modules: ids, modulesLoaded: loaded });
  };
  return { ...catalogue, viewerOf };
});

/** The key of the settings page at `path` ("/settings/order-types" is "orderTypes"). */
const settingsKey = (path: string) => path.replace(/^\/settings\//, "").replace(/-(\w)/g, (_m, c: string) => c.toUpperCase());

type SettingsTail<Path extends string> = Path extends `/settings/${infer Tail}` ? Tail : never;

// Every settings page opens only for a person who sees one of its rows; the
// sync page lists what this till holds for the server, so a web session
// goes back to the settings. Each is typed by its own path, as `pages` makes them.
function settingsPages<const Path extends `/settings/${string}`>(settings: SettingsRoute, paths: readonly Path[]) {
  const settingsPage = <One extends Path>(path: One) =>
    createRoute({
      getParentRoute: () => settings,
      path: path.replace(/^\/settings\//, "") as SettingsTail<One>,
      beforeLoad: async ({ context }) => {
        const rules = await loadSettingsRules();
        go(rules.guardSettingsRoute(settingsKey(path), rules.viewerOf(context)));
      },
      component: SETTINGS_PAGES[path] ?? (() => <SettingsPlaceholder path={path.replace(/^\/settings/, "")} />),
    });
  type SettingsPage<One extends Path> = One extends Path ? ReturnType<typeof settingsPage<One>> : never;
  return paths.map(settingsPage) as SettingsPage<Path>[];
}

function settingsIndex(settings: SettingsRoute) {
  return createRoute({
    getParentRoute: () => settings,
    path: "/",
    beforeLoad: async ({ context }) => {
      const rules = await loadSettingsRules();
      go({ to: rules.firstSettingsPath(rules.viewerOf(context)), replace: true });
    },
  });
}

function displayPage(root: RootRoute) {
  return createRoute({ getParentRoute: () => root, path: "display", loader: loadAreaTexts, component: () => <CustomerDisplayPage /> });
}

function authRoute(root: RootRoute) {
  return createRoute({
    getParentRoute: () => root,
    id: "_auth",
    beforeLoad: ({ location }) => {
      const moved = movedPath(location.pathname, location.search as Record<string, unknown>);
      if (!moved && location.pathname !== "/") rememberAppPath(location.pathname, location.href);
      go(moved);
    },
    component: () => <SignedInFrame />,
  });
}
type AuthRoute = ReturnType<typeof authRoute>;

// The areas' rules, and the catalogue of pages they read, load with the
// first page of an area: nobody needs them to sign in.
const loadAreaGuards = lazyModule(async () => {
  const [guards, tillNavigation, modules] = await Promise.all([
    import("../platform/navigation/guards"),
    import("../platform/navigation/till-navigation"),
    import("../platform/access/enabled-modules"),
  ]);
  return { ...guards, tillPageGuard: tillNavigation.tillPageGuard, moduleCheck: modules.moduleCheck };
});

function areaRoutes(auth: AuthRoute) {
  const till = createRoute({
    getParentRoute: () => auth,
    id: "_pos",
    loader: loadAreaTexts,
    beforeLoad: async ({ context, location }) => {
      const { tillAreaGuard, tillPageGuard, moduleCheck } = await loadAreaGuards();
      const session = guardSession(context.session);
      go(tillAreaGuard(session));
      const verdict = session.user
        ? tillPageGuard(location.pathname, session.user, moduleCheck(context.queryClient))
        : { allowed: true as const };
      if (!verdict.allowed && verdict.goTo && verdict.goTo !== location.pathname) {
        await i18n.loadNamespaces("pos");
        toast.warning(i18n.t("tillGuard.notForRole", { ns: "pos" }), undefined, "till-screen-not-for-role");
        go({ to: verdict.goTo });
      }
    },
    component: () => <TillLayout />,
  });
  const selfService = createRoute({
    getParentRoute: () => auth,
    id: "_ess",
    loader: loadAreaTexts,
    beforeLoad: async ({ context }) => {
      const { selfServiceGuard } = await loadAreaGuards();
      go(selfServiceGuard(guardSession(context.session)));
    },
    component: Outlet,
  });
  const backOffice = createRoute({
    getParentRoute: () => auth,
    id: "_admin",
    loader: loadAreaTexts,
    beforeLoad: async ({ context, location }) => {
      const { backOfficeGuard, workspaceGuard } = await loadAreaGuards();
      const session = guardSession(context.session);
      go(backOfficeGuard(session));
      go(workspaceGuard(location.pathname, session.user));
    },
    component: Outlet,
  });
  const settings = createRoute({
    getParentRoute: () => auth,
    path: "settings",
    loader: loadAreaTexts,
    // The one settings page had tabs; each old tab's address goes where that tab went.
    beforeLoad: async ({ location }) => {
      if (location.pathname !== "/settings/general") return;
      const { oldSettingsTab } = await loadSettingsRules();
      const to = oldSettingsTab((location.search as Record<string, unknown>).tab);
      go(to ? { to, replace: true } : null);
    },
    component: () => <SettingsLayout />,
  });
  return { till, selfService, backOffice, settings };
}
type AreaRoutes = ReturnType<typeof areaRoutes>;
type SettingsRoute = AreaRoutes["settings"];

export function buildRouteTree(root: RootRoute) {
  const auth = authRoute(root);
  const { till, selfService, backOffice, settings } = areaRoutes(auth);
  // These are made before the lists they join: a route made inside a list
  // takes its types from the list rather than from its own options, and
  // loses its address.
  const landing = createRoute({
    getParentRoute: () => auth,
    path: "/",
    // an unsafe value is overwritten, not merely left out, so it cannot
    // pass through from the raw search
    validateSearch: (search: Record<string, unknown>): { redirect?: string } => ({ redirect: safeRedirectTarget(search.redirect) }),
    component: () => <LandingPage />,
  });
  const kitDemo = createRoute({
    getParentRoute: () => auth,
    path: "kit-demo/views",
    loader: loadAreaTexts,
    component: () => <KitViewsDemo />,
  });
  const settingsOverview = createRoute({
    getParentRoute: () => settings,
    path: "overview",
    beforeLoad: () => go({ to: "/settings", replace: true }),
  });
  // The till's window opens the page's file itself, "/index.html"; the page
  // starts from its landing as a browser at "/" does.
  const startFile = createRoute({
    getParentRoute: () => root,
    path: "index.html",
    beforeLoad: ({ location }) => go({ to: "/", search: location.search as Record<string, unknown>, replace: true }),
  });
  const signedIn = auth.addChildren([
    landing,
    page(auth, "no-access", () => <NoAccessPage />),
    page(auth, "connect", () => <ConnectPage />),
    kitDemo,
    settings.addChildren([
      settingsIndex(settings),
      settingsOverview,
      ...settingsPages(settings, ["/settings/sync", ...SETTINGS_PATHS.filter((path) => path !== "/settings/overview")]),
    ]),
    till.addChildren(pages(till, TILL_PATHS, (path) => TILL_PAGES[path] ?? (() => <Placeholder path={path} />))),
    selfService.addChildren(pages(selfService, SELF_SERVICE_PATHS, (path) => () => <Placeholder path={path} />)),
    backOffice.addChildren(pages(backOffice, BACK_OFFICE_PATHS, (path) => () => <BackOfficePage path={path} />)),
  ]);
  return root.addChildren([
    signedIn,
    page(root, "web-login", () => <WebSignInPage />),
    identityPage(root, "pair", () => <PairPage />),
    identityPage(root, "login", () => <TillSignInPage />),
    displayPage(root),
    startFile,
  ]);
}
