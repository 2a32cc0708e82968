// A list's row actions from one table per page: what each action is
// called, its key, whether it takes one row or many, the permission it
// needs and, in order, the rules its targets must meet with the sentence
// shown when they do not. The buttons, the keys and the menus all ask
// `actionVerdict`, so an action is refused the same way wherever it starts.
//
//   const post: RowAction<Entry> = {
//     id: "post", label: "Post", key: "P", targets: "many", max: 20, permission: "admin.accounting.post",
//     rules: [{ allowed: (e) => e.status === "draft",
//               refusal: (n) => (n === 1 ? "One of the selected entries is not a draft. …" : `${n} of the selected entries …`) }],
//   };
//   useRowActionKeys([open, post, reverse], selectedRows, user, (action, rows) => …);
import { useEffect, useRef } from "react";
import { i18n } from "../../i18n";
import { hasPermission, type PermissionHolder } from "../../../domain/account/permissions";
import { permissionDenied } from "../../access/refusal";
import { toast } from "../../notify/toast-store";

export interface ActionRule<Row> {
  allowed(row: Row): boolean;
  /** The sentence for `refused` of the `total` targets failing this rule. */
  refusal: string | ((refused: number, total: number) => string);
}

export interface RowAction<Row> {
  id: string;
  label: string;
  /** "P", "Enter", "Delete", "Mod+Backspace" (Mod is Ctrl, or ⌘ on a Mac). */
  key?: string;
  targets: "one" | "many";
  /** The most rows one go may take. */
  max?: number;
  permission?: string;
  rules?: readonly ActionRule<Row>[];
}

export type ActionVerdict =
  { allowed: true } | { allowed: false; why: "nothing" | "tooMany" | "permission" | "rule"; refusal: string | null; permission?: string };

/** Whether the action may run on these rows and, if not, what to tell the person. */
export function actionVerdict<Row>(action: RowAction<Row>, targets: readonly Row[], user: PermissionHolder | null): ActionVerdict {
  if (targets.length === 0 || (action.targets === "one" && targets.length > 1)) return { allowed: false, why: "nothing", refusal: null };
  if (action.max !== undefined && targets.length > action.max)
    return { allowed: false, why: "tooMany", refusal: i18n.t("kit.lists.actions.tooMany", { ns: "admin", max: action.max }) };
  if (action.permission && !hasPermission(user, action.permission))
    return { allowed: false, why: "permission", refusal: null, permission: action.permission };
  for (const rule of action.rules ?? []) {
    const refused = targets.filter((row) => !rule.allowed(row)).length;
    if (refused === 0) continue;
    const refusal = typeof rule.refusal === "string" ? rule.refusal : rule.refusal(refused, targets.length);
    return { allowed: false, why: "rule", refusal };
  }
  return { allowed: true };
}

/** The rows of `targets` that pass every rule (for "n of total" confirmations). */
export function eligibleRows<Row>(action: RowAction<Row>, targets: readonly Row[]): Row[] {
  return targets.filter((row) => (action.rules ?? []).every((rule) => rule.allowed(row)));
}

/** Says why an action cannot run, as a toast; true when it may. */
export function explainVerdict(verdict: ActionVerdict): boolean {
  if (verdict.allowed) return true;
  if (verdict.why === "permission") permissionDenied(verdict.permission);
  else if (verdict.refusal) toast.warning(verdict.refusal, undefined, "row-action-refused");
  return false;
}

const TEXT_TYPES = new Set(["text", "search", "tel", "url", "email", "password", "number", "date", "time", "datetime-local"]);

/** A key typed into a field, or pressed while a dialog is open, is not the list's. */
export function keyBelongsToList(event: KeyboardEvent): boolean {
  const target = event.target;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return false;
  if (target instanceof HTMLInputElement && TEXT_TYPES.has(target.type)) return false;
  if (target instanceof HTMLElement && (target.isContentEditable || target.closest("dialog[open], [role='dialog']"))) return false;
  // Enter and Space on a focused button or link are that control's own.
  if ((event.key === "Enter" || event.key === " ") && target instanceof HTMLElement && target.closest("button, a[href], [role='button']"))
    return false;
  return !document.querySelector("dialog[open]");
}

function isMac(): boolean {
  return /Mac|iPhone|iPad/.test(navigator.platform);
}

/** Whether the event is the action's key ("P", "Enter", "Mod+Backspace"). */
export function matchesKey(spec: string, event: KeyboardEvent): boolean {
  const parts = spec.split("+");
  const key = parts.pop()!;
  const mod = parts.includes("Mod");
  const shift = parts.includes("Shift");
  const modPressed = isMac() ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  if (mod !== modPressed || (!mod && (event.ctrlKey || event.metaKey)) || event.altKey) return false;
  if (shift !== event.shiftKey && key.length > 1) return false;
  return key.length === 1 ? event.key.toLowerCase() === key.toLowerCase() : event.key === key;
}

/**
 * Runs the actions' keys on the rows given (the selection, or the focused
 * row): a key whose action is refused says why and runs nothing.
 */
export function useRowActionKeys<Row>(
  actions: readonly RowAction<Row>[],
  targets: readonly Row[],
  user: PermissionHolder | null,
  run: (action: RowAction<Row>, rows: readonly Row[]) => void,
): void {
  const latest = useRef({ actions, targets, user, run });
  useEffect(() => {
    latest.current = { actions, targets, user, run };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.repeat || !keyBelongsToList(event)) return;
      const { actions: all, targets: rows, user: who, run: start } = latest.current;
      const action = all.find((candidate) => candidate.key && matchesKey(candidate.key, event));
      if (!action || rows.length === 0) return;
      event.preventDefault();
      if (explainVerdict(actionVerdict(action, rows, who))) start(action, rows);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);
}
