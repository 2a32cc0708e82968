// A till's update for the screens' tests: its status by phase, a till whose
// status the test sets and whose operations are recorded, and a render
// inside the update's provider with that till.
import { MantineProvider } from "@mantine/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import type { BlockReason, UpdatePhase, UpdateStatus } from "../domain/update/update-status";
import type { UpdateClient } from "../features/update/update-client";
import { UpdateProvider } from "../features/update/update-provider";
// Loaded lazily by the provider; loaded here so that a render settles in a tick.
import "../features/update/update-root";
import { settle } from "./fake-shell";

export const status = (state: UpdatePhase, more: Partial<UpdateStatus> = {}): UpdateStatus => ({
  state,
  current: "0.4.9",
  previous: null,
  minimumVersion: null,
  skipped: null,
  ...more,
});
export const ready = (blocked: BlockReason[] | null = null): UpdatePhase => ({
  kind: "ready",
  version: "0.4.10",
  notes: null,
  needsConfirm: true,
  blocked,
});
export const failed = (reason: string, restored = false, detail: string | null = null): UpdatePhase => ({
  kind: "failed",
  reason,
  detail,
  restored,
});

/** A till whose status the test sets; every operation is recorded. */
export function fakeTill(first: UpdateStatus) {
  let tell: (next: UpdateStatus) => void = () => {};
  const client = {
    status: vi.fn(async () => first),
    start: vi.fn(async () => {}),
    installNow: vi.fn<UpdateClient["installNow"]>(async () => ({ ok: true })),
    later: vi.fn(async () => {}),
    revert: vi.fn<UpdateClient["revert"]>(async () => ({ ok: true })),
    openRecovery: vi.fn(async () => ({ ok: true })),
    pendingRevert: vi.fn(async () => null),
    ackRevert: vi.fn(async () => true),
    subscribe: vi.fn(async (callback: (next: UpdateStatus) => void) => {
      tell = callback;
      callback(first);
      return () => {};
    }),
  } satisfies UpdateClient;
  return { client, tell: (next: UpdateStatus) => act(() => tell(next)) };
}

/** Renders the node inside the update's provider with the till (none: no context), and lets it settle. */
export async function renderWithUpdate(node: ReactNode, till: ReturnType<typeof fakeTill> | null, now = () => 0) {
  render(
    <MantineProvider>
      <QueryClientProvider client={new QueryClient()}>
        <UpdateProvider client={till?.client ?? null} autoCheck={false} now={now}>
          {node}
        </UpdateProvider>
      </QueryClientProvider>
    </MantineProvider>,
  );
  await act(() => settle());
}
