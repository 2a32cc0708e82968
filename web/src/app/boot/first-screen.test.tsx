import { act, render, screen } from "@testing-library/react";
import { Suspense, type ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

type Modules = [typeof import("./lazy-page"), typeof import("./first-screen")];

// A fresh start of the page: nothing drawn yet.
async function freshStart(): Promise<Modules> {
  vi.resetModules();
  return Promise.all([import("./lazy-page"), import("./first-screen")]);
}

describe("the first screen", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("is drawn once a lazy page is on screen, not while its script loads", async () => {
    const [{ lazyPage }, { useFirstScreenShown }] = await freshStart();
    let arrive: (module: { SignIn: () => ReactElement }) => void = () => undefined;
    const Page = lazyPage(() => new Promise<{ SignIn: () => ReactElement }>((resolve) => (arrive = resolve)), "SignIn");
    const seen: boolean[] = [];
    function Watcher() {
      seen.push(useFirstScreenShown());
      return null;
    }
    render(
      <>
        <Watcher />
        <Suspense fallback={<p>loading</p>}>
          <Page />
        </Suspense>
      </>,
    );
    await screen.findByText("loading");
    expect(seen.at(-1)).toBe(false);
    arrive({ SignIn: () => <p>sign in</p> });
    await screen.findByText("sign in");
    await vi.waitFor(() => expect(seen.at(-1)).toBe(true));
  });

  it("counts as drawn after a while on a start that draws no lazy page", async () => {
    vi.useFakeTimers();
    const [, { useFirstScreenShown, FIRST_SCREEN_AT_MOST_MS }] = await freshStart();
    function Watcher() {
      return <p>{useFirstScreenShown() ? "shown" : "waiting"}</p>;
    }
    render(<Watcher />);
    expect(screen.getByText("waiting")).toBeTruthy();
    await act(async () => vi.advanceTimersByTimeAsync(FIRST_SCREEN_AT_MOST_MS));
    expect(screen.getByText("shown")).toBeTruthy();
  });
});
