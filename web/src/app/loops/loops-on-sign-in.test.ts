import { describe, expect, it, vi } from "vitest";
import { createStore } from "zustand/vanilla";
import type { PageContext } from "../page-context";
import { startPageLoopsOnSignIn } from "./loops-on-sign-in";

function fixture() {
  const session = createStore<{ user: { id: string } | null }>(() => ({ user: null }));
  const report = vi.fn();
  const context = { session, errors: { report } } as unknown as PageContext;
  const stopLoops = vi.fn();
  const startPageLoops = vi.fn(() => stopLoops);
  const signIn = (id: string) => session.setState({ user: { id } });
  return { context, report, stopLoops, startPageLoops, signIn, signOut: () => session.setState({ user: null }) };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the background loops load at the first sign-in", () => {
  it("fetches nothing before a person signs in, then loads once and starts once", async () => {
    const at = fixture();
    const load = vi.fn(() => Promise.resolve({ startPageLoops: at.startPageLoops }));
    const stop = startPageLoopsOnSignIn(at.context, load);
    await settled();
    expect(load).not.toHaveBeenCalled();
    at.signIn("p1");
    at.signOut();
    at.signIn("p2");
    await settled();
    expect(load).toHaveBeenCalledTimes(1);
    expect(at.startPageLoops).toHaveBeenCalledWith(at.context);
    stop();
    expect(at.stopLoops).toHaveBeenCalled();
  });

  it("starts at once for a session the page restored", async () => {
    const at = fixture();
    at.signIn("p1");
    startPageLoopsOnSignIn(at.context, () => Promise.resolve({ startPageLoops: at.startPageLoops }));
    await settled();
    expect(at.startPageLoops).toHaveBeenCalledTimes(1);
  });

  it("starts nothing when stopped while the script was on its way", async () => {
    const at = fixture();
    let arrive = (_: unknown) => {};
    const stop = startPageLoopsOnSignIn(at.context, () => new Promise((resolve) => (arrive = resolve)) as never);
    at.signIn("p1");
    stop();
    arrive({ startPageLoops: at.startPageLoops });
    await settled();
    expect(at.startPageLoops).not.toHaveBeenCalled();
  });

  it("reports a script that did not load and tries again at the next change of person", async () => {
    const at = fixture();
    const load = vi.fn().mockRejectedValueOnce(new TypeError("the module threw")).mockResolvedValue({ startPageLoops: at.startPageLoops });
    startPageLoopsOnSignIn(at.context, load);
    at.signIn("p1");
    await settled();
    expect(at.report).toHaveBeenCalledWith("unhandled_rejection", expect.stringContaining("the module threw"));
    expect(at.startPageLoops).not.toHaveBeenCalled();
    at.signIn("p2");
    await settled();
    expect(at.startPageLoops).toHaveBeenCalledTimes(1);
  });
});
