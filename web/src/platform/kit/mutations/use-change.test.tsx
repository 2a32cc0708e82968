import { afterEach, describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { act, renderHook } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { ServerCallError } from "../../../domain/lib/call-error";
import { createQueryClient } from "../../server/query-client";
import { useChange, type ChangeOptions } from "./use-change";

interface PostInput {
  ids: string[];
  allowBackdated?: boolean;
  allowNegativeBox?: boolean;
}

// The page's own cache, whose reporter speaks for every change that does not answer its refusals itself.
const session = { renew: async () => true, renewOrSignOut: async () => {} };

function changeWith(
  call: (input: PostInput) => Promise<{ posted: number }>,
  extra: Partial<ChangeOptions<PostInput, { posted: number }>> = {},
) {
  const queries = createQueryClient(session);
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={queries}>{children}</QueryClientProvider>;
  const { result } = renderHook(() => useChange<PostInput, { posted: number }>({ call, title: "Post Entry", ...extra }), { wrapper });
  return { result, queries };
}

const refused = (message: string, data: Record<string, unknown> = { code: "BAD_REQUEST" }, marks = {}) =>
  new ServerCallError(message, { data, ...marks });

const toasts = () =>
  useToasts.getState().toasts.map(({ type, title, description, action }) => ({ type, title, description, action: action?.label }));

afterEach(() => resetToastsForTests());

describe("a change on the server", () => {
  it("says its success and makes its lists stale", async () => {
    const call = vi.fn(async (input: PostInput) => ({ posted: input.ids.length }));
    const { result, queries } = changeWith(call, {
      success: (_answer, input) => (input.ids.length === 1 ? "Entry posted successfully" : "Entries posted successfully"),
      stale: [["accounting.journal.list"]],
    });
    queries.setQueryData(["accounting.journal.list", { page: 1 }], []);
    let answer: unknown;
    await act(async () => {
      answer = await result.current.runAsync({ ids: ["a", "b"] });
    });
    expect(answer).toEqual({ posted: 2 });
    expect(toasts()).toEqual([{ type: "success", title: "Entries posted successfully", description: undefined, action: undefined }]);
    expect(queries.getQueryState(["accounting.journal.list", { page: 1 }])?.isInvalidated).toBe(true);
  });

  it.each([
    [
      "the server's message under the action's name",
      refused("Period 2026-03 is closed"),
      { type: "error", title: "Post Entry", description: "Period 2026-03 is closed" },
    ],
    [
      "a missing permission",
      refused("Permission 'admin.accounting.post' required", { code: "FORBIDDEN" }),
      { type: "error", title: "Permission denied" },
    ],
    [
      "a module that is off",
      refused("Module 'restaurant' is not enabled", { code: "FORBIDDEN" }),
      { title: "Post Entry", description: expect.stringContaining("This needs the Restaurant & Table Management module") },
    ],
    [
      "a domain code the page names, whatever the words",
      refused("channel refused", { code: "BAD_REQUEST", domainCode: "SALES_CHANNEL_IN_LIRA" }),
      { title: "Post Entry", description: "This shop prices its catalogue in lira." },
    ],
    [
      "a domain code the page does not name",
      refused("Something specific", { code: "BAD_REQUEST", domainCode: "OTHER_CODE" }),
      { title: "Post Entry", description: "Something specific" },
    ],
    ["no connection", refused("offline", {}, { neverSent: true }), { type: "warning", title: expect.any(String) }],
  ])("shows once %s", async (_case, error, expected) => {
    const { result } = changeWith(
      async () => {
        throw error;
      },
      { domain: { SALES_CHANNEL_IN_LIRA: "This shop prices its catalogue in lira." } },
    );
    let answer: unknown = "unset";
    await act(async () => {
      answer = await result.current.runAsync({ ids: ["a"] });
    });
    expect(answer).toBeUndefined();
    expect(toasts()).toEqual([expect.objectContaining(expected)]);
  });

  it("says nothing of a refused session: the cache renews it", async () => {
    const { result } = changeWith(async () => {
      throw refused("expired", { code: "UNAUTHORIZED" });
    });
    await act(async () => void (await result.current.runAsync({ ids: ["a"] })));
    expect(toasts()).toEqual([]);
  });

  it.each([
    ["BACKDATED:", "allowBackdated", undefined, "Record anyway"],
    ["NEGATIVE_BOX:", "allowNegativeBox", "Post anyway", "Post anyway"],
  ])("offers to repeat a %s refusal with %s, the prefix gone", async (prefix, flag, overrideLabel, label) => {
    const call = vi.fn(async (input: PostInput) => {
      if (!input.allowBackdated && !input.allowNegativeBox) throw refused(`${prefix} The entry is dated before the last closed day.`);
      return { posted: 1 };
    });
    const { result } = changeWith(call, { overrideLabel, success: "Entry posted successfully" });
    await act(async () => void (await result.current.runAsync({ ids: ["e1"] })));
    expect(toasts()).toEqual([
      { type: "error", title: "Post Entry", description: "The entry is dated before the last closed day.", action: label },
    ]);
    await act(async () => {
      useToasts.getState().toasts[0]!.action!.onClick();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(call.mock.calls.map(([input]) => input)).toEqual([{ ids: ["e1"] }, { ids: ["e1"], [flag]: true }]);
    expect(toasts().at(-1)).toMatchObject({ type: "success", title: "Entry posted successfully" });
  });

  it("only tells an override refusal where the person may not override it", async () => {
    const { result } = changeWith(
      async () => {
        throw refused("BACKDATED:The day 2026-03-02 is closed.");
      },
      { mayOverride: false, overrideHint: "To record it on that day, turn on “The day is already closed — post anyway” below." },
    );
    await act(async () => void (await result.current.runAsync({ ids: ["t1"] })));
    expect(toasts()).toEqual([
      {
        type: "error",
        title: "Post Entry",
        description: "The day 2026-03-02 is closed. To record it on that day, turn on “The day is already closed — post anyway” below.",
        action: undefined,
      },
    ]);
  });

  it("leaves a domain code to the page that answers it itself, and tells the page after any refusal", async () => {
    const takeOver = vi.fn();
    const onRefused = vi.fn();
    const { result } = changeWith(
      async () => {
        throw refused("password required", { code: "BAD_REQUEST", domainCode: "EXISTING_LOGIN_PASSWORD_REQUIRED" });
      },
      { domain: { EXISTING_LOGIN_PASSWORD_REQUIRED: takeOver }, onRefused },
    );
    await act(async () => void (await result.current.runAsync({ ids: ["x"] })));
    expect(takeOver).toHaveBeenCalledOnce();
    expect(onRefused).toHaveBeenCalledWith(expect.any(ServerCallError), { ids: ["x"] });
    expect(toasts()).toEqual([]);
  });
});
