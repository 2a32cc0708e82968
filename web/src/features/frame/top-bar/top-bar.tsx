// The strip across the top of every signed-in page: where the person is
// (register and shift, breadcrumbs, pin) on the start side, the state of the
// machine (printer, server connection and unsent sales) and the tools on the
// end side. It holds no data of its own.
import { Link, useLocation } from "@tanstack/react-router";
import { Calculator, Home, Menu, Moon, Sparkles, Sun } from "lucide-react";
import { Fragment, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { PinPageButton } from "../pin-page-button";
import { useSidebar } from "../sidebar-store";
import { LocaleSwitcher } from "../../../platform/locale/locale-switcher";
import { isDesktopApple, isDesktopWindows } from "../../../platform/shell/platform";
import { chooseTheme, useTheme } from "../../../platform/theme/theme-store";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { BusinessBrand } from "./business-brand";
import { ConnectionIndicator } from "./connection-indicator";
import { registerDot, type OfflineStanding } from "./connection-rules";
import { ClusterSwitcher } from "./cluster-switcher";
import { topBarCrumbs, type TopBarCrumb } from "./crumbs";
import { PrinterStatus } from "./printer-status";
import "./top-bar.css";

export const TOP_BAR_SLOT_ID = "top-bar-slot";

export interface TopBarProps {
  registerName: string;
  shiftStatus: string;
  activeViewLabel?: string;
  onOpenShift?: () => void;
  showMobileMenu?: boolean;
  hideRegisterStatus?: boolean;
  onBackToHome?: () => void;
  onOpenCalculator?: () => void;
  offlineStanding?: OfflineStanding;
  onOpenAssistant?: () => void;
  /** The on-screen keyboard's switch, drawn by the keyboard's own module. */
  keyboardSwitch?: ReactNode;
  /** The update's ring, handed in by the page's assembly. */
  update?: ReactNode;
}

export function TopBar(props: TopBarProps) {
  const { t } = useTranslation("pos");
  const path = useLocation({ select: (location) => location.pathname });
  const connected = useConnectivity().status !== "disconnected";
  const dot = registerDot(props.shiftStatus, connected);
  const crumbs: TopBarCrumb[] = props.activeViewLabel ? [{ labelKey: props.activeViewLabel, path: null }] : topBarCrumbs(path);
  const drag = isDesktopWindows() || isDesktopApple() ? { "data-drag-region": "" } : {};
  return (
    <header className="top-bar" {...drag}>
      <div className="top-bar-start">
        {props.showMobileMenu !== false ? (
          <button
            type="button"
            className="top-bar-tool is-narrow-only"
            aria-label={t("frame.topBar.openMenu")}
            onClick={() => useSidebar.getState().setMobileOpen(true)}
          >
            <Menu size={18} aria-hidden="true" />
          </button>
        ) : null}
        {props.onBackToHome ? (
          <button
            type="button"
            className="top-bar-tool"
            aria-label={t("frame.topBar.backToHome")}
            title={t("frame.topBar.backToHome")}
            onClick={props.onBackToHome}
          >
            <Home size={16} aria-hidden="true" />
            <span className="is-wide-only">{t("frame.crumb.home")}</span>
          </button>
        ) : null}
        <span className="is-narrow-only">
          <BusinessBrand />
        </span>
        {props.hideRegisterStatus ? null : (
          <span className="top-bar-register is-wide-only">
            <span className={`top-bar-dot ${dot}`} aria-hidden="true" />
            {props.registerName}
          </span>
        )}
        {crumbs.length > 0 ? <Crumbs crumbs={crumbs} path={path} /> : null}
        <div id={TOP_BAR_SLOT_ID} className="top-bar-slot" />
        {props.shiftStatus !== "open" && props.onOpenShift ? (
          <button type="button" className="top-bar-open-shift is-wide-only" onClick={props.onOpenShift}>
            {t("frame.sidebar.openShift")}
          </button>
        ) : null}
      </div>
      <div className="top-bar-end">
        {props.update}
        <PrinterStatus />
        <ConnectionIndicator standing={props.offlineStanding} />
        <LocaleSwitcher />
        {props.keyboardSwitch}
        {props.onOpenCalculator ? (
          <button
            type="button"
            className="top-bar-tool"
            aria-label={t("frame.topBar.calculator")}
            title={t("frame.topBar.calculatorKey")}
            onClick={props.onOpenCalculator}
          >
            <Calculator size={16} aria-hidden="true" />
          </button>
        ) : null}
        {props.onOpenAssistant ? (
          <button
            type="button"
            className="top-bar-tool"
            aria-label={t("frame.topBar.assistant")}
            title={t("frame.topBar.assistant")}
            onClick={props.onOpenAssistant}
          >
            <Sparkles size={16} aria-hidden="true" />
          </button>
        ) : null}
        <ThemeSwitch />
      </div>
    </header>
  );
}

function Crumbs({ crumbs, path }: { crumbs: TopBarCrumb[]; path: string }) {
  const { t } = useTranslation("pos");
  return (
    <nav className="top-bar-crumbs" aria-label={t("frame.topBar.breadcrumb")}>
      <ol>
        {crumbs.map((crumb, index) => (
          <Fragment key={`${crumb.labelKey}-${index}`}>
            <li className="top-bar-crumb-separator" aria-hidden="true">
              /
            </li>
            <li>
              {crumb.cluster ? (
                <ClusterSwitcher crumb={crumb} path={path} />
              ) : crumb.path ? (
                <Link to={crumb.path}>{t(crumb.labelKey)}</Link>
              ) : (
                <span aria-current={index === crumbs.length - 1 ? "page" : undefined}>{t(crumb.labelKey)}</span>
              )}
            </li>
          </Fragment>
        ))}
      </ol>
      {path !== "/home" ? <PinPageButton path={path} /> : null}
    </nav>
  );
}

function ThemeSwitch() {
  const { t } = useTranslation("pos");
  const theme = useTheme((state) => state.theme);
  const dark = theme === "dark";
  const label = t(dark ? "palette.command.lightMode" : "palette.command.darkMode");
  return (
    <button type="button" className="top-bar-tool" aria-label={label} title={label} onClick={() => chooseTheme(dark ? "light" : "dark")}>
      {dark ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
    </button>
  );
}
