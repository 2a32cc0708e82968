import { beforeEach, describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../domain/lib/call-error";
import { startSessionRestore } from "./session-restore";
import { useSessionStore } from "./session-store";
import { tokenWithPayload } from "./token";

const errors = { report: vi.fn(), reportOnce: vi.fn(() => true) };

const refusal = (code: string) => new ServerCallError("refused", { data: { code } });
const ME = { id: "u1", email: "ana@demo.test", name: "Ana", roleName: "Cashier", permissions: ["pos.sale.create"] };
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("restoring a stored session", () => {
  const renewSession = vi.fn(async () => true);

  beforeEach(() => {
    errors.report.mockClear();
    renewSession.mockClear();
    useSessionStore.setState({
      token: tokenWithPayload({ sub: "u1" }),
      refreshToken: "r1",
      user: null,
      sessionType: null,
      isRestoringSession: true,
      renewSession,
    });
  });

  it("takes the person from auth.me with the missing fields filled, as a till session", async () => {
    const stop = startSessionRestore({ session: useSessionStore, errors, me: async () => ME, now: () => 1 });
    await settle();
    expect(useSessionStore.getState()).toMatchObject({
      isRestoringSession: false,
      sessionType: "terminal",
      refreshToken: "r1",
      user: { ...ME, role: "", vertical: null },
    });
    stop();
  });

  it("ends the session naming the code when auth.me is refused again after a renewal", async () => {
    let at = 0;
    const me = vi.fn(async () => {
      throw refusal("UNAUTHORIZED");
    });
    const stop = startSessionRestore({ session: useSessionStore, errors, me, now: () => ++at });
    await settle();
    await settle();
    expect(renewSession).toHaveBeenCalledOnce();
    expect(me).toHaveBeenCalledTimes(2);
    expect(errors.report).toHaveBeenCalledWith(
      "session_restore_rejected",
      "the session was refused again (UNAUTHORIZED) after it was renewed",
    );
    expect(useSessionStore.getState().token).toBeNull();
    stop();
  });

  it("asks again every five seconds on other failures, and not after the frame went away", async () => {
    vi.useFakeTimers();
    try {
      const me = vi.fn(async () => {
        throw new ServerCallError("The server could not be reached.", { transport: true });
      });
      const stop = startSessionRestore({ session: useSessionStore, errors, me, now: () => 1 });
      await vi.advanceTimersByTimeAsync(4999);
      expect(me).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(me).toHaveBeenCalledTimes(2);
      stop();
      await vi.advanceTimersByTimeAsync(60_000);
      expect(me).toHaveBeenCalledTimes(2);
      expect(renewSession).not.toHaveBeenCalled();
      expect(useSessionStore.getState().isRestoringSession).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});
