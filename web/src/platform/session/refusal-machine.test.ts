import { describe, expect, it, vi } from "vitest";
import { sessionRefusalMachine, type RefusalState } from "./refusal-machine";

type Step = ["refused", number, string] | ["confirmed"] | ["renewal", boolean];

function run(steps: Step[]) {
  let finishRenewal: (ok: boolean) => void = () => {};
  const renew = vi.fn(() => new Promise<boolean>((resolve) => (finishRenewal = resolve)));
  const askAgain = vi.fn();
  const end = vi.fn();
  const machine = sessionRefusalMachine({ renew, askAgain, end });
  return (async () => {
    const states: RefusalState[] = [];
    for (const step of steps) {
      if (step[0] === "refused") machine.refused(step[1], step[2]);
      else if (step[0] === "confirmed") machine.confirmed();
      else {
        finishRenewal(step[1]);
        await Promise.resolve();
        await Promise.resolve();
      }
      states.push(machine.state());
    }
    return {
      states,
      renewals: renew.mock.calls.length,
      asked: askAgain.mock.calls.length,
      ended: end.mock.calls.map(([reason]): unknown => reason),
    };
  })();
}

describe("the refusal machine", () => {
  it.each<[string, Step[], RefusalState[], number, number, string[]]>([
    [
      "renews once and asks again",
      [
        ["refused", 1, "UNAUTHORIZED"],
        ["renewal", true],
      ],
      ["renewing", "renewed"],
      1,
      1,
      [],
    ],
    [
      "ends the session when the renewal fails",
      [
        ["refused", 1, "FORBIDDEN"],
        ["renewal", false],
      ],
      ["renewing", "idle"],
      1,
      0,
      ["the session was refused (FORBIDDEN) and could not be renewed"],
    ],
    [
      "ignores refusals while renewing",
      [
        ["refused", 1, "UNAUTHORIZED"],
        ["refused", 2, "UNAUTHORIZED"],
        ["renewal", true],
      ],
      ["renewing", "renewing", "renewed"],
      1,
      1,
      [],
    ],
    [
      "ignores a refusal no newer than the one that started the renewal",
      [
        ["refused", 5, "UNAUTHORIZED"],
        ["renewal", true],
        ["refused", 5, "UNAUTHORIZED"],
      ],
      ["renewing", "renewed", "renewed"],
      1,
      1,
      [],
    ],
    [
      "ends the session when refused again after renewing",
      [
        ["refused", 5, "UNAUTHORIZED"],
        ["renewal", true],
        ["refused", 6, "UNAUTHORIZED"],
      ],
      ["renewing", "renewed", "idle"],
      1,
      1,
      ["the session was refused again (UNAUTHORIZED) after it was renewed"],
    ],
    [
      "starts afresh after a confirmed restore",
      [["refused", 5, "UNAUTHORIZED"], ["renewal", true], ["confirmed"], ["refused", 9, "UNAUTHORIZED"]],
      ["renewing", "renewed", "idle", "renewing"],
      2,
      1,
      [],
    ],
  ])("%s", async (_case, steps, states, renewals, asked, ended) => {
    expect(await run(steps)).toEqual({ states, renewals, asked, ended });
  });

  it("drops a renewal's outcome that arrives after the frame went away", async () => {
    let finish: (ok: boolean) => void = () => {};
    const end = vi.fn();
    const askAgain = vi.fn();
    const machine = sessionRefusalMachine({ renew: () => new Promise((resolve) => (finish = resolve)), askAgain, end });
    machine.refused(1, "UNAUTHORIZED");
    machine.dispose();
    finish(false);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(end).not.toHaveBeenCalled();
    expect(askAgain).not.toHaveBeenCalled();
  });
});
