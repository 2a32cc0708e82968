import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { ConfirmDialog } from "./confirm-dialog";

describe("a confirmation", () => {
  it.each([
    [false, "Post"],
    [true, "Cancel"],
  ])("with danger %s puts the focus on %s", (danger, focused) => {
    render(<ConfirmDialog title="Post 3 entries?" confirmLabel="Post" danger={danger} onConfirm={() => {}} onCancel={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: focused, hidden: true }));
  });
});
