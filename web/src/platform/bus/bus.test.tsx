import { act, render } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { Bus, bus } from "./bus";
import { useBusHandler, useBusHas } from "./use-bus";

describe("the bus", () => {
  it("answers false with no handler, and whether the handler took the message", () => {
    const page = new Bus();
    expect(page.offer("pos:navigate", { path: "/sale" })).toBe(false);
    const paths: string[] = [];
    const stop = page.register("pos:navigate", ({ path }) => {
      paths.push(path);
      return path !== "/away";
    });
    expect(page.offer("pos:navigate", { path: "/sale" })).toBe(true);
    expect(page.offer("pos:navigate", { path: "/away" })).toBe(false);
    expect(paths).toEqual(["/sale", "/away"]);
    stop();
    expect(page.offer("pos:navigate", { path: "/sale" })).toBe(false);
    expect(page.has("pos:navigate")).toBe(false);
  });

  it("asks the handler registered last first, and the one beneath only when it declines", () => {
    const page = new Bus();
    const asked: string[] = [];
    page.register("pos:scanned-code", () => void asked.push("screen"));
    let dialogTakes = true;
    const stopDialog = page.register("pos:scanned-code", () => {
      asked.push("dialog");
      return dialogTakes;
    });
    page.offer("pos:scanned-code", { code: "1" });
    dialogTakes = false;
    page.offer("pos:scanned-code", { code: "2" });
    stopDialog();
    stopDialog();
    page.offer("pos:scanned-code", { code: "3" });
    expect(asked).toEqual(["dialog", "dialog", "screen", "screen"]);
  });

  it("tells every handler a message all of them hear", () => {
    const page = new Bus();
    const heard: string[] = [];
    expect(page.tell("offline:warm-up")).toBe(false);
    page.register("offline:warm-up", () => void heard.push("settings"));
    page.register("offline:warm-up", () => void heard.push("snapshot"));
    expect(page.tell("offline:warm-up")).toBe(true);
    expect(heard).toEqual(["snapshot", "settings"]);
  });
});

function Screen({ take }: { take: boolean }) {
  const [heard, setHeard] = useState<string[]>([]);
  useBusHandler("pos:apply-discount", ({ itemIds }) => {
    setHeard((list) => [...list, String(itemIds)]);
    return take;
  });
  const registered = useBusHas("pos:apply-discount");
  return <p>{`${registered}:${heard.join(",")}`}</p>;
}

describe("a screen on the bus", () => {
  it("uses the handler of its latest render, keeps its place, and is gone once unmounted", () => {
    const view = render(<Screen take={false} />);
    let taken = false;
    act(() => void (taken = bus.offer("pos:apply-discount", { itemIds: ["a"] })));
    expect(taken).toBe(false);
    view.rerender(<Screen take />);
    act(() => void (taken = bus.offer("pos:apply-discount", { itemIds: null })));
    expect(taken).toBe(true);
    expect(view.container.textContent).toBe("true:a,null");
    view.unmount();
    expect(bus.offer("pos:apply-discount", { itemIds: null })).toBe(false);
    expect(bus.has("pos:apply-discount")).toBe(false);
  });
});
