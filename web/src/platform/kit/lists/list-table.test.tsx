import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { ServerCallError } from "../../../domain/lib/call-error";
import { useSessionStore } from "../../session/session-store";
import { i18n } from "../../i18n";
import { ListTable, RowCapNotice, rowCapText } from "./list-table";
import { useListSelection } from "./selection";

interface Row {
  id: string;
  name: string;
}

function table(props: { rows?: Row[]; isPending?: boolean; error?: unknown; onRetry?: () => void; failedText?: (m: string) => string }) {
  return render(
    <ListTable<Row>
      headers={["Name", "Status"]}
      rows={props.rows}
      rowKey={(row) => row.id}
      renderRow={(row) => (
        <>
          <td>{row.name}</td>
          <td>active</td>
        </>
      )}
      isPending={props.isPending ?? false}
      error={props.error ?? null}
      onRetry={props.onRetry ?? (() => {})}
      emptyText="No customers yet."
      failedText={props.failedText}
      permission="pos.customer.view"
    />,
  );
}

afterEach(() => {
  useSessionStore.setState({ user: null });
  void i18n.changeLanguage("en");
});

describe("a list's table", () => {
  it("shows five placeholder rows while loading, then the rows", () => {
    const { container, rerender } = table({ isPending: true });
    expect(container.querySelectorAll("tbody tr[data-placeholder]")).toHaveLength(5);
    expect(container.querySelectorAll("tbody tr[data-placeholder] td")).toHaveLength(10);
    rerender(
      <ListTable<Row>
        headers={["Name", "Status"]}
        rows={[{ id: "1", name: "Maya" }]}
        rowKey={(row) => row.id}
        renderRow={(row) => <td>{row.name}</td>}
        isPending={false}
        error={null}
        onRetry={() => {}}
        emptyText="No customers yet."
      />,
    );
    expect(screen.getByRole("cell", { name: "Maya" })).toBeTruthy();
    expect(container.querySelector("[data-placeholder]")).toBeNull();
  });

  it("says so when there are no rows", () => {
    table({ rows: [] });
    expect(screen.getByText("No customers yet.")).toBeTruthy();
  });

  it("shows a failure in the page's words with the server's message and tries again on asking", () => {
    const onRetry = vi.fn();
    table({
      error: new ServerCallError("Database unavailable", { data: { code: "INTERNAL_SERVER_ERROR" } }),
      onRetry,
      failedText: (message) => `Employees could not be loaded: ${message}`,
    });
    expect(screen.getByRole("alert").textContent).toContain("Employees could not be loaded: Database unavailable");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it.each([
    ["the permission the refusal names", "Permission 'admin.catalog.view' required", "data-permission", "admin.catalog.view"],
    ["the list's own permission when it names none", "Forbidden", "data-permission", "pos.customer.view"],
    ["a module", "Module 'restaurant' is not enabled", "data-module", "restaurant"],
  ])("shows the missing-permission panel in place of the table for %s", (_case, message, attribute, value) => {
    const { container } = table({ error: new ServerCallError(message, { data: { code: "FORBIDDEN" } }) });
    expect(container.querySelector("table")).toBeNull();
    expect(screen.getByRole("note").getAttribute(attribute)).toBe(value);
  });
});

function Ticked({ rows, kept }: { rows: Row[]; kept: string[] }) {
  const selection = useListSelection<string>({});
  return (
    <>
      <button type="button" onClick={() => selection.setAll(kept)}>
        Restore
      </button>
      <ListTable<Row>
        headers={["Name"]}
        rows={rows}
        rowKey={(row) => row.id}
        renderRow={(row) => <td>{row.name}</td>}
        rowLabel={(row) => row.name}
        isPending={false}
        error={null}
        onRetry={() => {}}
        emptyText="None"
        selection={selection}
      />
      <output>{selection.ids.join(",")}</output>
    </>
  );
}

describe("a list's tick boxes", () => {
  it("tick every row shown from the header, and untick only those, keeping rows off screen", () => {
    render(
      <Ticked
        rows={[
          { id: "a", name: "Maya" },
          { id: "b", name: "Karim" },
        ]}
        kept={["z", "a"]}
      />,
    );
    const all = screen.getByRole<HTMLInputElement>("checkbox", { name: "Select every row shown" });
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Maya" }));
    expect(all.indeterminate).toBe(true);
    fireEvent.click(all);
    expect(screen.getByRole("status").textContent).toBe("a,b");
    expect(all.checked).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Karim" }));
    fireEvent.click(all);
    expect(screen.getByRole("status").textContent).toBe("z");
  });
});

describe("row-cap notices", () => {
  it.each([
    ["narrowRange", 500, 1234, "Showing the first 500 of 1,234 rows. Narrow the range to see the rest."],
    ["narrowOrExport", 500, 501, "Showing the first 500 of 501 rows. Narrow the range, or export to get every row."],
    ["openBox", 200, 350, "Showing the first 200 of 350 lines. Open a single box to narrow the list."],
    ["totalsCoverAll", 200, 350, "Showing the first 200 of 350 lines. The totals cover every line."],
    ["narrowRange", 500, 500, null],
  ] as const)("%s %d of %d", (kind, shown, total, expected) => {
    expect(rowCapText(kind, shown, total)).toBe(expected);
  });

  it("speaks the person's language and shows nothing for a whole list", async () => {
    await i18n.changeLanguage("fr");
    const { container, rerender } = render(<RowCapNotice kind="narrowRange" shown={10} total={12} />);
    expect(screen.getByRole("status").textContent).toBe(
      "Affichage des 10 premières lignes sur 12. Réduisez la période pour voir le reste.",
    );
    rerender(<RowCapNotice kind="narrowRange" shown={12} total={12} />);
    expect(container.textContent).toBe("");
  });
});
