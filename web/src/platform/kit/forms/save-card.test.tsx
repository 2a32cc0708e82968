import { afterEach, describe, expect, it } from "vitest";
import { act, fireEvent, screen } from "@testing-library/react";
import { renderWithQueries } from "../../../test/queries";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { ServerCallError } from "../../../domain/lib/call-error";
import { useSessionStore, type SessionUser } from "../../session/session-store";
import { SaveCard, useCardSave } from "./save-card";

function Card({ name, fails }: { name: string; fails: boolean }) {
  const save = useCardSave({
    call: async (input: { on: boolean }) => {
      if (fails) throw new ServerCallError("Rounding step must be positive", { data: { code: "BAD_REQUEST" } });
      return input;
    },
    saved: `${name} saved`,
    failed: `Could not save ${name.toLowerCase()}`,
  });
  return (
    <SaveCard
      title={name}
      saving={save.pending}
      permission="admin.business.update_config"
      deniedText="Changing this needs the business settings permission."
    >
      <button type="button" onClick={() => save.run({ on: true })}>
        Turn on {name}
      </button>
    </SaveCard>
  );
}

function signIn(permissions: string[]) {
  useSessionStore.setState({ user: { id: "u1", permissions } as unknown as SessionUser });
}

afterEach(() => {
  resetToastsForTests();
  useSessionStore.setState({ user: null });
});

describe("cards that save on their own", () => {
  it("report each card's own success and failure", async () => {
    signIn(["admin.business.update_config"]);
    await renderWithQueries(
      <>
        <Card name="Cash rounding" fails />
        <Card name="Drawer policy" fails={false} />
      </>,
    );
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Turn on Cash rounding" }));
      fireEvent.click(screen.getByRole("button", { name: "Turn on Drawer policy" }));
    });
    const shown = useToasts.getState().toasts.map(({ type, title, description }) => [type, title, description]);
    expect(shown).toHaveLength(2);
    expect(shown).toEqual(
      expect.arrayContaining([
        ["error", "Could not save cash rounding", "Rounding step must be positive"],
        ["success", "Drawer policy saved", undefined],
      ]),
    );
  });

  it("disables a card the person may not change and says why", async () => {
    signIn([]);
    await renderWithQueries(<Card name="Cash rounding" fails={false} />);
    expect(screen.getByRole("button", { name: "Turn on Cash rounding" }).matches(":disabled")).toBe(true);
    expect(screen.getByText("Changing this needs the business settings permission.")).toBeTruthy();
  });
});
