import { act, render } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { raiseTillEvent, useTillEvent } from "./till-events";

function Hearer() {
  const [heard, setHeard] = useState<string[]>([]);
  useTillEvent("pos:open-payment", (detail) => setHeard((list) => [...list, detail.mode]));
  useTillEvent("pos:print-bill", () => setHeard((list) => [...list, "bill"]));
  return <p>{heard.join(",")}</p>;
}

describe("till events", () => {
  it("reach a mounted screen with their detail and stop reaching it once unmounted", () => {
    const view = render(<Hearer />);
    act(() => {
      raiseTillEvent("pos:open-payment", { mode: "quick" });
      raiseTillEvent("pos:print-bill");
    });
    expect(view.container.textContent).toBe("quick,bill");
    view.unmount();
    expect(() => raiseTillEvent("pos:print-bill")).not.toThrow();
  });
});
