import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { ProductMark } from "./product-mark";

describe("product mark", () => {
  it("is one image named after the maker, with or without its text", () => {
    const { rerender, container } = render(<ProductMark stacked />);
    const mark = screen.getByRole("img", { name: "Grendlaft logo" });
    expect(mark.querySelector("img")?.getAttribute("src")).toBe("/icon.svg");
    expect(mark.textContent).toBe("Grendlaft");
    expect(mark.className).toContain("product-mark-stacked");

    rerender(<ProductMark hideText />);
    expect(screen.getByRole("img", { name: "Grendlaft logo" }).textContent).toBe("");
    expect(container.querySelectorAll('[role="img"]')).toHaveLength(1);
  });
});
