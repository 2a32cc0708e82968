import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Register } from "../../../../contract/server";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { StockScreen } from "./stock-screen";

function show(register: () => Promise<Register>) {
  const server = {
    pos: { register: { get: { query: vi.fn(register) } } },
    advancedInventory: { location: { get: { query: vi.fn(async ({ id }: { id: string }) => ({ id, name: "Main Store" })) } } },
  };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const body = vi.fn((location: { id: string }) => <p>{`counting at ${location.id}`}</p>);
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <PageObjectsProvider objects={objects}>
        <StockScreen title="Quick Waste" subtitle="Record waste from the POS">
          {body}
        </StockScreen>
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { server, body };
}

const register = (fields: Partial<Register>): Register => ({
  id: "reg_front",
  name: "Front Till",
  status: "active",
  locationName: "Main Store",
  ...fields,
});

describe("a stock screen", () => {
  beforeEach(() => useTillSession.setState({ registerId: "reg_front" }));

  it("works at the register's own location, named under the title", async () => {
    const { server } = show(async () => register({ locationId: "loc_main" }));
    await screen.findByText("counting at loc_main");
    await screen.findByText("Main Store");
    expect(server.pos.register.get.query).toHaveBeenCalledWith({ id: "reg_front" });
    screen.getByText("Record waste from the POS");
  });

  it("shows only its title and why, for a register without a location or one that could not be read", async () => {
    const cases: [() => Promise<Register>, string][] = [
      [async () => register({}), "Register has no assigned location. Please assign an inventory location to this register in settings."],
      [() => Promise.reject(new Error("down")), "Could not read this register's location. Check the connection and open the screen again."],
    ];
    for (const [answer, sentence] of cases) {
      const { body } = show(answer);
      await screen.findByText(sentence);
      screen.getByRole("heading", { name: "Quick Waste" });
      expect(screen.queryByText("Record waste from the POS")).toBeNull();
      expect(body).not.toHaveBeenCalled();
      cleanup();
    }
  });
});
