import { afterEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { scopeKey, useListSelection } from "./selection";

afterEach(() => resetToastsForTests());

function selectionWith(scope: Record<string, unknown>, text?: string) {
  return renderHook(({ scope: now, text: sentence }) => useListSelection<string>(now, sentence), { initialProps: { scope, text } });
}

describe("a list's selection", () => {
  it("clears when the filter changes, says so, and restores the same rows on asking", () => {
    const { result, rerender } = selectionWith({ status: "all", search: "" });
    act(() => result.current.setAll(["a", "b", "a"]));
    expect(result.current.ids).toEqual(["a", "b"]);
    rerender({ scope: { status: "draft", search: "" }, text: undefined });
    expect(result.current.size).toBe(0);
    const [shown] = useToasts.getState().toasts;
    expect(shown).toMatchObject({ title: "Selection cleared — the filter changed", action: { label: "Restore" } });
    act(() => shown!.action!.onClick());
    expect(result.current.ids).toEqual(["a", "b"]);
  });

  it("takes the page's own sentence, and says nothing when nothing was selected or the scope only reordered", () => {
    const { result, rerender } = selectionWith({ status: "all", search: "" }, "Selection cleared — the list changed");
    rerender({ scope: { status: "draft", search: "" }, text: "Selection cleared — the list changed" });
    expect(useToasts.getState().toasts).toEqual([]);
    act(() => result.current.toggle("a"));
    rerender({ scope: { search: "", status: "draft" }, text: "Selection cleared — the list changed" });
    expect(result.current.ids).toEqual(["a"]);
    rerender({ scope: { search: "x", status: "draft" }, text: "Selection cleared — the list changed" });
    expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["Selection cleared — the list changed"]);
  });

  it("takes the offer to restore away with the list", () => {
    const { result, rerender, unmount } = selectionWith({ page: 1 });
    act(() => result.current.toggle("a"));
    rerender({ scope: { page: 2 }, text: undefined });
    expect(useToasts.getState().toasts).toHaveLength(1);
    unmount();
    expect(useToasts.getState().toasts).toEqual([]);
  });

  it("keys a scope by its content whatever the order of its fields", () => {
    expect(scopeKey({ b: 1, a: { d: 2, c: [1, 2] } })).toBe(scopeKey({ a: { c: [1, 2], d: 2 }, b: 1 }));
    expect(scopeKey({ a: [1, 2] })).not.toBe(scopeKey({ a: [2, 1] }));
  });
});
