// The Preferences page: the language (which follows the person to every
// machine), the theme, the display size, the back office's appearance kept on
// this machine, the sale screen's choices in a till session (kept on this
// till), and the keyboard shortcuts.
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { LANGUAGES, type Language } from "../../../domain/lib/languages";
import { useLocale } from "../../../platform/i18n/locale-store";
import { chooseLanguage } from "../../../platform/locale/choose-language";
import { usePage } from "../../../platform/session/page-objects";
import { useSalePrefs, type CatalogueLayout } from "../../../platform/settings/sale-prefs";
import { useTheme, type RowHeight, type Theme } from "../../../platform/theme/theme-store";
import { SettingsCard, SettingsPage, SettingsRow, SettingsSectionHeading } from "../settings-page";
import { useSettingsViewer } from "../use-viewer";
import { Choice } from "./choice";
import { DisplaySizeRow } from "./display-size-row";
import { ShortcutsCard } from "./shortcuts-card";

type T = (key: string) => string;

const options = <V extends string>(t: T, prefix: string, values: readonly V[]) =>
  values.map((value) => ({ value, label: t(`${prefix}.${value}`) }));

function LanguageRow() {
  const { t } = useTranslation("admin");
  const { server, session } = usePage();
  const personId = session((state) => state.user?.id ?? null);
  const queryClient = useQueryClient();
  const current = useLocale((state) => state.locale);
  return (
    <SettingsRow
      icon="languages"
      title={t("settingsApp.rows.preferences.language")}
      description={t("settingsApp.desc.preferences.language")}
      control={
        <Choice<Language>
          label={t("settingsApp.rows.preferences.language")}
          options={LANGUAGES.map((language) => ({ value: language.code, label: language.native }))}
          value={current}
          onChange={(language) => void chooseLanguage(language, personId, { server, queryClient })}
        />
      }
    />
  );
}

function AppearanceCard() {
  const { t } = useTranslation("admin");
  const theme = useTheme();
  const row = (key: string, icon: string, control: React.ReactNode) => (
    <SettingsRow
      icon={icon}
      title={t(`settingsApp.rows.preferences.${key}`)}
      description={t(`settingsApp.desc.preferences.${key}`)}
      control={control}
    />
  );
  return (
    <SettingsCard>
      <LanguageRow />
      {row(
        "theme",
        "palette",
        <Choice<Theme>
          label={t("settingsApp.rows.preferences.theme")}
          options={options(t, "settingsApp.preferences.theme", ["light", "dark", "system"] as const)}
          value={theme.theme}
          onChange={theme.setTheme}
        />,
      )}
      <DisplaySizeRow />
      {row(
        "sidebarStyle",
        "sidebar",
        <Choice
          label={t("settingsApp.rows.preferences.sidebarStyle")}
          options={options(t, "settingsApp.preferences.sidebarStyle", ["flat", "bordered"] as const)}
          value={theme.sidebarStyle}
          onChange={theme.setSidebarStyle}
        />,
      )}
      {row(
        "menuHover",
        "pointer",
        <Choice
          label={t("settingsApp.rows.preferences.menuHover")}
          options={options(t, "settingsApp.preferences.menuHover", ["group", "expand"] as const)}
          value={theme.sidebarHover}
          onChange={theme.setSidebarHover}
        />,
      )}
      {row(
        "rowHeight",
        "rows",
        <Choice<RowHeight>
          label={t("settingsApp.rows.preferences.rowHeight")}
          options={options(t, "settingsApp.preferences.rowHeight", ["compact", "normal", "relaxed"] as const)}
          value={theme.rowHeight}
          onChange={theme.setRowHeight}
        />,
      )}
    </SettingsCard>
  );
}

function SaleScreenCard() {
  const { t } = useTranslation("admin");
  const prefs = useSalePrefs();
  const kept = t("settingsApp.preferences.keptOnTill");
  const layouts = options(t, "settingsApp.preferences.layout", ["full", "compact"] as const);
  const row = (key: string, icon: string, control: React.ReactNode) => (
    <SettingsRow
      icon={icon}
      title={t(`settingsApp.rows.preferences.${key}`)}
      description={`${t(`settingsApp.desc.preferences.${key}`)} ${kept}`}
      control={control}
    />
  );
  const layoutChoice = (which: "catalogue" | "pinned", key: string) => (
    <Choice<CatalogueLayout>
      label={t(`settingsApp.rows.preferences.${key}`)}
      options={layouts}
      value={prefs.catalogueLayout[which]}
      onChange={(layout) => prefs.setCatalogueLayout(which, layout)}
    />
  );
  return (
    <>
      <SettingsSectionHeading>{t("settingsApp.rows.preferences.saleScreen")}</SettingsSectionHeading>
      <SettingsCard>
        {row("catalogueLayout", "grid", layoutChoice("catalogue", "catalogueLayout"))}
        {row("pinnedLayout", "pin", layoutChoice("pinned", "pinnedLayout"))}
        {row(
          "cartLines",
          "list",
          <Choice
            label={t("settingsApp.rows.preferences.cartLines")}
            options={options(t, "settingsApp.preferences.cartLines", ["detailed", "compact"] as const)}
            value={prefs.cartDensity}
            onChange={prefs.setCartDensity}
          />,
        )}
        {row(
          "outOfStock",
          "box",
          <Choice
            label={t("settingsApp.rows.preferences.outOfStock")}
            options={options(t, "settingsApp.preferences.outOfStock", ["show", "hide"] as const)}
            value={prefs.hideOutOfStock ? "hide" : "show"}
            onChange={(choice) => prefs.setHideOutOfStock(choice === "hide")}
          />,
        )}
      </SettingsCard>
    </>
  );
}

export function PreferencesPage() {
  const { t } = useTranslation("admin");
  const viewer = useSettingsViewer();
  return (
    <SettingsPage title={t("settingsApp.items.preferences")} description={t("settingsApp.preferences.description")}>
      <AppearanceCard />
      {viewer.session === "terminal" ? <SaleScreenCard /> : null}
      <SettingsSectionHeading>{t("settingsApp.rows.preferences.shortcuts")}</SettingsSectionHeading>
      <ShortcutsCard />
    </SettingsPage>
  );
}
