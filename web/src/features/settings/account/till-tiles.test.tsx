import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MyTillTile } from "../../../../../contract/server";
import { i18n } from "../../../platform/i18n";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { renderWithQueries } from "../../../test/queries";
import { TillTiles } from "./till-tiles";

const tile = (over: Partial<MyTillTile>): MyTillTile => ({
  terminalId: "term_front",
  label: "Till 1",
  registerName: "Front Till",
  shown: true,
  setting: "default",
  source: "self",
  standing: "allowed",
  ...over,
});

async function open(tiles: MyTillTile[], setMyTile: (input: unknown) => Promise<MyTillTile>) {
  const server = { pos: { terminals: { myTiles: { query: vi.fn(async () => tiles) }, setMyTile: { mutate: vi.fn(setMyTile) } } } };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  await renderWithQueries(
    <PageObjectsProvider objects={objects}>
      <TillTiles />
    </PageObjectsProvider>,
  );
  return server;
}

describe("showing the person on the tills", () => {
  beforeEach(async () => {
    resetToastsForTests();
    await i18n.changeLanguage("en");
    await i18n.loadNamespaces("pos");
  });

  it("locks the switch of a till the person cannot choose for, with the reason", async () => {
    await open(
      [
        tile({ terminalId: "a", label: "Till 1", standing: "no_pin" }),
        tile({ terminalId: "b", label: "Till 2", standing: "refused", registerName: null }),
        tile({ terminalId: "c", label: "Till 3", source: "admin" }),
        tile({ terminalId: "d", label: "Till 4", shown: false }),
      ],
      async () => tile({}),
    );
    const locked: [string, string][] = [
      ["Till 1 · Front Till", "Set a PIN to appear on a till."],
      ["Till 2", "This till's sign-in list does not include you. Ask a manager to add you."],
      ["Till 3 · Front Till", "A manager chose this for you."],
    ];
    for (const [name, reason] of locked) {
      expect((screen.getByLabelText(name) as HTMLInputElement).disabled, name).toBe(true);
      expect(screen.getByText(reason)).toBeTruthy();
    }
    expect((screen.getByLabelText("Till 4 · Front Till") as HTMLInputElement).disabled).toBe(false);
    expect(screen.getByText("Not shown on this till")).toBeTruthy();
  });

  it("changes at once and puts the switch back with the till's name when the server refuses", async () => {
    let refuse!: (error: Error) => void;
    const server = await open([tile({})], () => new Promise((_resolve, reject) => (refuse = reject)));
    const toggle = screen.getByLabelText("Till 1 · Front Till") as HTMLInputElement;
    await act(async () => fireEvent.click(toggle));
    expect(toggle.checked).toBe(false);
    expect(server.pos.terminals.setMyTile.mutate).toHaveBeenCalledWith({ terminalId: "term_front", visibility: "hidden" });
    await act(async () => refuse(new Error("The server is busy")));
    await waitFor(() => expect(toggle.checked).toBe(true));
    expect(useToasts.getState().toasts.map((t) => [t.title, t.description])).toEqual([
      ["Could not change Till 1 · Front Till", "The server is busy"],
    ]);
  });

  it("says so when no till is paired", async () => {
    await open([], async () => tile({}));
    expect(screen.getByText("No till is paired yet.")).toBeTruthy();
  });
});
