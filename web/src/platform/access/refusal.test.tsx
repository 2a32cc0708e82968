import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { MissingPermissionPanel, permissionDenied } from "./refusal";
import { resetToastsForTests, useToasts } from "../notify/toast-store";

describe("refusals in words", () => {
  it.each([
    ["pos.sale.create", "This needs “Process sales”. Ask an administrator to add it to your role."],
    ["pos.price.override", "You don't have permission for this action"],
    [undefined, "You don't have permission for this action"],
  ])("permission toast for %s", (key, description) => {
    resetToastsForTests();
    permissionDenied(key);
    expect(useToasts.getState().toasts[0]).toMatchObject({ type: "error", title: "Permission denied", description });
    resetToastsForTests();
  });

  it.each([
    [{ kind: "module", id: "restaurant" } as const, ["admin.modules.view"], "This needs the Restaurant & Table Management module", true],
    [{ kind: "module", id: "unknown-mod" } as const, [], "This needs a module this business doesn't have turned on.", false],
    [{ kind: "permission", key: "admin.catalog.view" } as const, [], "It needs “View products”.", false],
    [null, [], "You don't have access to this. Ask an administrator.", false],
  ])("panel %#", (subject, permissions, text, link) => {
    render(<MissingPermissionPanel subject={subject} user={{ permissions }} />);
    expect(screen.getByRole("note").textContent).toContain(text);
    expect(screen.queryByRole("link", { name: "Open Settings › Modules" }) !== null).toBe(link);
  });
});
