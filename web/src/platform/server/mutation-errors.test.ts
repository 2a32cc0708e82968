import { beforeEach, describe, expect, it } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { resetToastsForTests, useToasts } from "../notify/toast-store";
import { ServerCallError } from "../../domain/lib/call-error";
import { reportMutationError } from "./mutation-errors";

const refused = (message: string, data: Record<string, unknown> = {}) =>
  new TRPCClientError(message, { result: { error: { data } } as never });

const shown = () =>
  useToasts.getState().toasts.map(({ type, title, description, key, permission }) => ({ type, title, description, key, permission }));

beforeEach(() => resetToastsForTests());

describe("mutation failures", () => {
  it.each([
    [
      "an approval flow's domain code",
      refused("Needs a supervisor", { code: "FORBIDDEN", domainCode: "SUPERVISOR_APPROVAL_REQUIRED" }),
      {},
    ],
    ["a mutation that owns its errors", refused("Nope", { code: "BAD_REQUEST" }), { ownsErrors: true }],
    ["a background mutation without a connection", new ServerCallError("no answer", { transport: true }), { background: true }],
    // The query cache renews the session instead.
    ["a change refused for the session", refused("Session expired", { code: "UNAUTHORIZED" }), {}],
  ])("shows nothing for %s", (_case, error, meta) => {
    reportMutationError(error, meta);
    expect(shown()).toEqual([]);
  });

  it("warns once under one key when calls were never sent", () => {
    reportMutationError(new ServerCallError("offline", { neverSent: true }));
    reportMutationError(new ServerCallError("offline", { neverSent: true }));
    expect(shown()).toEqual([
      {
        type: "warning",
        title: "Needs the connection",
        description: "The till is offline. This works again when the connection is back.",
        key: "needs-connection",
        permission: undefined,
      },
    ]);
  });

  it.each([
    [
      "a module that is off",
      refused("Module 'no-such-module' is not enabled"),
      { type: "error", title: "Operation failed", description: "This needs a module this business doesn't have turned on." },
    ],
    [
      "a named permission",
      refused("Permission 'pos.sale.create' required", { code: "FORBIDDEN" }),
      { type: "error", title: "Permission denied", permission: "pos.sale.create" },
    ],
    [
      "one of several permissions",
      refused("One of 'a.b', 'c.d' required", { code: "FORBIDDEN" }),
      { type: "error", title: "Permission denied", description: "You don't have permission for this action", permission: "" },
    ],
    [
      "a forbidden call in other words",
      refused("Only owners may do this", { code: "FORBIDDEN" }),
      { type: "error", title: "Operation failed", description: "Only owners may do this" },
    ],
    [
      "any other failure",
      refused("Price must be positive", { code: "BAD_REQUEST" }),
      { type: "error", title: "Operation failed", description: "Price must be positive" },
    ],
  ])("shows %s", (_case, error, toast) => {
    reportMutationError(error);
    expect(shown()).toHaveLength(1);
    expect(shown()[0]).toMatchObject(toast);
  });
});
