import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { lazyPage } from "./lazy-page";

function Sale() {
  return <p>sale screen</p>;
}

describe("lazyPage", () => {
  it("loads once for the preload and the render", async () => {
    const load = vi.fn(async () => ({ SalePage: Sale }));
    const Page = lazyPage(load, "SalePage");
    await Page.preload();
    render(
      <Suspense fallback={null}>
        <Page />
      </Suspense>,
    );
    expect(await screen.findByText("sale screen")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("tries again after a failed preload", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce({ SalePage: Sale });
    const Page = lazyPage(load, "SalePage");
    await Page.preload();
    render(
      <Suspense fallback={null}>
        <Page />
      </Suspense>,
    );
    expect(await screen.findByText("sale screen")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
