import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetModules, setModules, useModuleCheck, useModuleEnabled } from "./modules";

afterEach(() => resetModules());

describe("a screen reading the business's modules", () => {
  it("draws again when a module is switched on or off while it is shown", () => {
    setModules(["pos-core"]);
    const one = renderHook(() => useModuleEnabled("restaurant"));
    const many = renderHook(() => useModuleCheck());
    expect(one.result.current).toBe(false);
    expect(many.result.current("restaurant")).toBe(false);

    act(() => setModules(["pos-core", "restaurant"]));
    expect(one.result.current).toBe(true);
    expect(many.result.current("restaurant")).toBe(true);
    expect(many.result.current("delivery")).toBe(false);

    act(() => resetModules());
    expect(one.result.current).toBe(false);
    expect(many.result.current("pos-core")).toBe(false);
  });
});
