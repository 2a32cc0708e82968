// Every page a person can be sent to by name: the till's pages, the delivery
// workspace, each back-office group's items and their children, built once
// from the navigation catalogue. The palette lists them and the sidebar's
// pins are shown through them.
import { backOfficeGroups, childGate, deliveryWorkspace, navigationCatalogue } from "../../../platform/navigation/catalogue";
import { isNavVisible, tillNavigation, type Gate, type ModuleCheck } from "../../../platform/navigation/till-navigation";
import type { PermissionHolder } from "../../../domain/account/permissions";

export interface PaletteEntry extends Gate {
  path: string;
  /** A dictionary key of the "pos" namespace. */
  labelKey: string;
  section: "pos" | "admin";
  icon: string;
  /** The group's or the parent item's label key, when the entry sits under one. */
  parentKey?: string;
  /** The label key of the back-office group the entry is in: found by that name too. */
  groupKey?: string;
}

/** The dictionary key (namespace "pos") of a till page's name. */
export function tillLabelKey(path: string): string {
  return `tillPage.${path.slice(1).replace(/[/-](\w)/g, (_m, c: string) => c.toUpperCase())}`;
}

/** The catalogue's label keys as the frame's dictionary holds them: every name of the menus in one place. */
export const menuKey = (key: string) => key.replace(/^\w+:/, "");

function buildEntries(): PaletteEntry[] {
  const out: PaletteEntry[] = [];
  const seen = new Set<string>();
  const add = (entry: PaletteEntry) => {
    if (seen.has(entry.path)) return;
    seen.add(entry.path);
    out.push(entry);
  };
  for (const page of tillNavigation) {
    add({
      path: page.path,
      labelKey: tillLabelKey(page.path),
      section: "pos",
      icon: page.path.slice(1),
      permission: page.permission,
      ...(page.module ? { module: page.module } : {}),
    });
  }
  add({
    path: deliveryWorkspace.path,
    labelKey: menuKey(deliveryWorkspace.labelKey),
    section: "admin",
    icon: "delivery",
    permission: deliveryWorkspace.permission,
    module: deliveryWorkspace.module,
  });
  for (const group of navigationCatalogue) {
    for (const item of group.items) {
      if ((item as { hidden?: boolean }).hidden) continue;
      add({
        path: item.path,
        labelKey: menuKey(item.labelKey),
        section: "admin",
        icon: item.icon,
        parentKey: menuKey(group.labelKey),
        groupKey: menuKey(group.labelKey),
        ...gateOf(item),
      });
      for (const child of item.children ?? []) {
        if (child.hidden) continue;
        add({
          path: child.path,
          labelKey: menuKey(child.labelKey),
          section: "admin",
          icon: child.icon,
          parentKey: menuKey(item.labelKey),
          groupKey: menuKey(group.labelKey),
          ...childGate(item, child),
        });
      }
    }
  }
  return out;
}

function gateOf(gate: Gate): Gate {
  return { ...(gate.permission ? { permission: gate.permission } : {}), ...(gate.module ? { module: gate.module } : {}) };
}

export const paletteEntries: readonly PaletteEntry[] = buildEntries();

/** The entries this person sees; a web session sees no till pages. */
export function visibleEntries(user: PermissionHolder | null | undefined, web: boolean, moduleOn?: ModuleCheck): PaletteEntry[] {
  return paletteEntries.filter((entry) => !(web && entry.section === "pos") && isNavVisible(entry, user, moduleOn));
}

/** What a page is found by: its own name, its parent's and its group's, and its path. */
export function entrySearchTexts(entry: PaletteEntry, t: (key: string) => string): string[] {
  const names = [entry.labelKey, entry.parentKey, entry.groupKey].filter((key, at, all): key is string => !!key && all.indexOf(key) === at);
  return [...names.map((key) => t(key)), entry.path];
}

/** The back-office groups are the workspaces; settings is not one of them. */
export const workspaceGroups = backOfficeGroups;
