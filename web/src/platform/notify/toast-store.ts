// Short messages for the person at the till: at most five at a time, each
// for its own time, replaced by key so the same warning never stacks, and
// paused while pointed at or focused.
import { create } from "zustand";
import { randomUuid } from "../../domain/lib/random-id";

export type ToastType = "error" | "success" | "warning" | "info";

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  id: string;
  type: ToastType;
  title: string;
  description?: string;
  action?: ToastAction;
  key?: string;
  duration?: number;
  permission?: string;
}

export type NewToast = Omit<Toast, "id">;

export const MAX_TOASTS = 5;
export const TOAST_MS = 5000;
export const PERMISSION_TOAST_MS = 8000;
export const ACTION_TOAST_MS = 10_000;

interface Timer {
  handle: ReturnType<typeof setTimeout> | null;
  remaining: number;
  startedAt: number;
}

const timers = new Map<string, Timer>();
const offlineSentences = new Set<string>();

/** The offline link's refusal sentences; toasts carrying one share a key. */
export function registerOfflineRefusals(sentences: Iterable<string>): void {
  for (const sentence of sentences) offlineSentences.add(sentence);
}

interface ToastState {
  toasts: Toast[];
}

export const useToasts = create<ToastState>(() => ({ toasts: [] }));

function stopTimer(id: string): void {
  const timer = timers.get(id);
  if (timer?.handle) clearTimeout(timer.handle);
  timers.delete(id);
}

function runTimer(id: string, ms: number): void {
  const handle = setTimeout(() => dismissToast(id), ms);
  timers.set(id, { handle, remaining: ms, startedAt: Date.now() });
}

function keyFor(toast: NewToast): string | undefined {
  if (toast.key) return toast.key;
  const sentence = [toast.description, toast.title].find((text) => text !== undefined && offlineSentences.has(text));
  return sentence === undefined ? undefined : `offline:${sentence}`;
}

export function addToast(toast: NewToast): string {
  const id = randomUuid();
  const key = keyFor(toast);
  const added: Toast = { ...toast, id, ...(key ? { key } : {}) };
  const kept = useToasts.getState().toasts.filter((shown) => !(key && shown.key === key));
  const next = [...kept, added];
  const dropped = next.slice(0, Math.max(0, next.length - MAX_TOASTS));
  const replaced = useToasts.getState().toasts.filter((shown) => !kept.includes(shown));
  for (const gone of [...replaced, ...dropped]) stopTimer(gone.id);
  useToasts.setState({ toasts: next.slice(-MAX_TOASTS) });
  runTimer(id, toast.duration ?? (toast.permission !== undefined ? PERMISSION_TOAST_MS : TOAST_MS));
  return id;
}

export function dismissToast(id: string): void {
  stopTimer(id);
  useToasts.setState((state) => ({ toasts: state.toasts.filter((toast) => toast.id !== id) }));
}

export function pauseToast(id: string): void {
  const timer = timers.get(id);
  if (!timer?.handle) return;
  clearTimeout(timer.handle);
  timers.set(id, { handle: null, remaining: Math.max(0, timer.remaining - (Date.now() - timer.startedAt)), startedAt: 0 });
}

export function resumeToast(id: string): void {
  const timer = timers.get(id);
  if (!timer || timer.handle) return;
  runTimer(id, timer.remaining);
}

export const toast = {
  error: (title: string, description?: string) => addToast({ type: "error", title, description }),
  success: (title: string, description?: string) => addToast({ type: "success", title, description }),
  warning: (title: string, description?: string, key?: string) => addToast({ type: "warning", title, description, key }),
  action: (title: string, action: ToastAction, description?: string) =>
    addToast({ type: "info", title, description, action, duration: ACTION_TOAST_MS }),
};

/** For tests: no toasts, no timers. */
export function resetToastsForTests(): void {
  for (const id of [...timers.keys()]) stopTimer(id);
  offlineSentences.clear();
  useToasts.setState({ toasts: [] });
}
