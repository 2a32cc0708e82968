import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PeoplePageInput, PersonRecord } from "../../../../contract/server";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { UserPicker } from "./user-picker";

const person = (id: string, name: string, email: string): PersonRecord => ({
  id,
  name,
  email,
  role: "cashier",
  roleName: "Cashier",
  hasPin: true,
  createdAt: "2025-01-06T08:00:00.000Z",
  deletedAt: null,
  signsInElsewhere: false,
});
const staff = [
  person("usr_manager", "Karim Nassar", "karim@demo.test"),
  person("usr_seller", "Karima Aziz", "karima@demo.test"),
  person("usr_cashier", "Lina Saad", "lina@demo.test"),
];

// The people list as the server pages it: one a page, so that there is always more to narrow down.
function standIn() {
  const page = vi.fn(async (input: PeoplePageInput) => {
    if ("ids" in input) return { items: staff.filter((p) => input.ids.includes(p.id)), total: 1 };
    const found = staff.filter((p) => !input.search || p.name.toLowerCase().includes(input.search.toLowerCase()));
    return { items: found.slice(0, 1), total: found.length };
  });
  return { server: { pos: { users: { page: { query: page } } } }, page };
}

function open(stand: ReturnType<typeof standIn>, onChange: (p: PersonRecord) => void) {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <PageObjectsProvider objects={objects}>
        <UserPicker
          label="Cashier"
          value="usr_cashier"
          onChange={onChange}
          disabledReason={(p) => (p.id === "usr_seller" ? "Sells only" : null)}
        />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  document.body.innerHTML = "";
});

describe("the person picker", () => {
  it("names the chosen person by id, searches once typing stops, says when there are more, and keeps out whom it may not choose", async () => {
    const stand = standIn();
    const chosen = vi.fn();
    open(stand, chosen);
    await screen.findByText("Lina Saad");
    expect(stand.page).toHaveBeenCalledWith({ ids: ["usr_cashier"], limit: 1 });

    fireEvent.click(screen.getByRole("button", { name: "Lina Saad" }));
    await screen.findByText("Showing 1 of 3. Keep typing to narrow it down.");
    expect(stand.page).toHaveBeenLastCalledWith({ status: "active", limit: 50, offset: 0 });
    fireEvent.change(screen.getByLabelText("Search by name or email…"), { target: { value: " kar" } });
    fireEvent.change(screen.getByLabelText("Search by name or email…"), { target: { value: " karima " } });
    await waitFor(() => expect(stand.page).toHaveBeenLastCalledWith({ status: "active", search: "karima", limit: 50, offset: 0 }));
    expect(stand.page.mock.calls.some(([input]) => "search" in input && input.search === "kar")).toBe(false);
    const seller = await screen.findByRole("button", { name: /Karima Aziz/ });
    expect((seller as HTMLButtonElement).disabled).toBe(true);
    expect(seller.textContent).toContain("Sells only");

    fireEvent.change(screen.getByLabelText("Search by name or email…"), { target: { value: "Karim N" } });
    fireEvent.click(await screen.findByRole("button", { name: /Karim Nassar/ }));
    expect(chosen).toHaveBeenCalledWith(staff[0]);
    expect(screen.queryByLabelText("Search by name or email…")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Lina Saad" }));
    fireEvent.change(screen.getByLabelText("Search by name or email…"), { target: { value: "zz" } });
    await screen.findByText("No one matches.");
  });
});
