import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { parseDecimal } from "../../../domain/decimal";
import type { BoxChoice } from "../../../domain/kit/money-entry/boxes";
import { type TenderRow, newTenderRow } from "../../../domain/kit/money-entry/tender-rows";
import { i18n } from "../../i18n";
import { BoxPicker } from "./box-picker";
import { TenderRows, type TenderRowsProps } from "./tender-rows";

const BOXES: BoxChoice[] = [
  { id: "cash_usd", name: "Main cash (USD)", nameAr: "الصندوق الرئيسي", kind: "cash", currency: "USD" },
  { id: "vault_usd", name: "Safe (USD)", nameAr: null, kind: "vault", currency: "USD", allowReceipts: false },
  { id: "cash_lbp", name: "Main cash (LBP)", nameAr: null, kind: "cash", currency: "LBP" },
  { id: "bank_usd", name: "Bank (USD)", nameAr: null, kind: "bank", currency: "USD" },
  { id: "fresh_usd", name: "Fresh (USD)", nameAr: null, kind: "bank", currency: "USD", allowPayments: false },
  { id: "bank_lbp", name: "Bank (LBP)", nameAr: null, kind: "bank", currency: "LBP" },
];

function Form({ first, ...props }: Partial<TenderRowsProps> & { first?: Partial<TenderRow>; onRows?: (rows: TenderRow[]) => void }) {
  const [keys] = useState(() => {
    let next = 0;
    return () => `n${++next}`;
  });
  const [rows, setRows] = useState<TenderRow[]>([newTenderRow("r0", first)]);
  return (
    <TenderRows
      direction="receipt"
      methods={["cash", "cheque", "transfer"]}
      defaultRate="89500"
      boxes={BOXES}
      newKey={keys}
      rows={rows}
      onChange={(changed) => {
        setRows(changed);
        props.onRows?.(changed);
      }}
      {...props}
    />
  );
}

const rowsOnScreen = () => screen.getAllByRole("group");
const field = (row: HTMLElement, name: string) => within(row).getByLabelText(name) as HTMLInputElement | HTMLSelectElement;
const type = (row: HTMLElement, name: string, value: string) => fireEvent.change(field(row, name), { target: { value } });
const lastRows = (spy: ReturnType<typeof vi.fn>) => spy.mock.lastCall![0] as TenderRow[];
const total = () => screen.getByText(/^Tender total/).textContent;

afterEach(async () => {
  await act(() => i18n.changeLanguage("en"));
});

describe("tender rows", () => {
  it("take an amount to two decimals, pick the only box that takes it, and carry a lira row at the default rate", () => {
    render(<Form />);
    const [row] = rowsOnScreen();
    type(row!, "Amount received", "12.34");
    type(row!, "Amount received", "12.345");
    expect(field(row!, "Amount received").value).toBe("12.34");
    // Cash in dollars goes into the cash box: the safe takes no receipts.
    expect(field(row!, "Goes into").value).toBe("cash_usd");
    expect(within(row!).getByText(/^Worth \(USD\)/).textContent).toContain("$12.34");
    expect(total()).toContain("$12.34");

    type(row!, "Currency", "LBP");
    expect(field(row!, "Rate (USD to LBP)").value).toBe("89500");
    expect(field(row!, "Goes into").value).toBe("cash_lbp");
    type(row!, "Amount received", "895000");
    expect(total()).toContain("$10.00");

    // A cheque goes to a bank account; a rate typed to seven decimals is not taken.
    type(row!, "Method", "cheque");
    expect(field(row!, "Goes into").value).toBe("bank_lbp");
    type(row!, "Rate (USD to LBP)", "89500.1234567");
    expect(field(row!, "Rate (USD to LBP)").value).toBe("89500");
  });

  it("split into several currencies, each row counted on its own, and back to the first row", () => {
    const onRows = vi.fn();
    render(<Form first={{ amount: "20" }} onRows={onRows} />);
    expect(screen.queryByText(/each line keeps the money/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Add a currency" })).toBeNull();
    fireEvent.click(screen.getByLabelText("Paid in more than one currency"));
    expect(screen.getByText("The receipt records the USD total; each line keeps the money that was actually counted.")).toBeTruthy();
    // One row alone cannot be removed.
    expect(screen.queryByRole("button", { name: "Remove this tender" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Add a currency" }));
    const second = rowsOnScreen()[1]!;
    type(second, "Currency", "LBP");
    type(second, "Amount received", "447500");
    expect(total()).toContain("$25.00");
    expect(lastRows(onRows).map((r) => [r.key, r.currency, r.exchangeRateUsdToLbp])).toEqual([
      ["r0", "USD", ""],
      ["n1", "LBP", "89500"],
    ]);

    fireEvent.click(within(rowsOnScreen()[0]!).getByRole("button", { name: "Remove this tender" }));
    expect(rowsOnScreen()).toHaveLength(1);
    expect(total()).toContain("$5.00");
    fireEvent.click(screen.getByRole("button", { name: "Add a currency" }));
    fireEvent.click(screen.getByLabelText("Paid in more than one currency"));
    expect(lastRows(onRows).map((r) => r.key)).toEqual(["n1"]);
  });

  it("settle every row's box when the boxes arrive", () => {
    const onChange = vi.fn();
    const rows = [newTenderRow("a", { currency: "LBP" }, "89500"), newTenderRow("b")];
    const props = { direction: "receipt", methods: ["cash"], defaultRate: "89500", rows, onChange } as const;
    const { rerender } = render(<TenderRows {...props} boxes={undefined} />);
    expect(onChange).not.toHaveBeenCalled();
    rerender(<TenderRows {...props} boxes={BOXES} />);
    expect(lastRows(onChange).map((r) => r.treasuryAccountId)).toEqual(["cash_lbp", "cash_usd"]);
  });

  it("for a payment, pay in full and say what is owed or paid over", () => {
    render(<Form direction="payment" methods={["cash", "bank", "transfer"]} due={parseDecimal("100.456", "amount")} />);
    const [row] = rowsOnScreen();
    expect(field(row!, "Paid from")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("$100.46 still owed");
    fireEvent.click(screen.getByRole("button", { name: "Pay in full ($100.46)" }));
    expect(field(row!, "Amount paid").value).toBe("100.46");
    expect(screen.getByRole("status").textContent).toBe("Settled in full");
    type(row!, "Amount paid", "100.47");
    expect(screen.getByRole("status").textContent).toBe("$0.01 more than the invoice — this will be refused");
  });
});

describe("the box picker", () => {
  function Picker(props: { currency?: string; method?: string; direction?: "receipt" | "payment"; start: string | null }) {
    const [value, setValue] = useState<string | null>(props.start);
    return <BoxPicker label="Box" boxes={BOXES} {...props} value={value} onChange={setValue} />;
  }
  const options = () => Array.from((screen.getByLabelText("Box") as HTMLSelectElement).options, (o) => o.text);
  const chosen = () => (screen.getByLabelText("Box") as HTMLSelectElement).value;

  it("keeps the chosen box while eligible, takes the only one, and clears it when several remain", () => {
    const { rerender } = render(<Picker currency="USD" method="transfer" start="bank_usd" />);
    expect(options()).toEqual(["Default box", "Bank (USD)", "Fresh (USD)"]);
    expect(chosen()).toBe("bank_usd");
    rerender(<Picker currency="USD" method="transfer" direction="payment" start="bank_usd" />);
    expect(chosen()).toBe("bank_usd");
    rerender(<Picker currency="LBP" method="transfer" direction="payment" start="bank_usd" />);
    expect(chosen()).toBe("bank_lbp");
    rerender(<Picker currency="USD" method="cash" start="bank_usd" />);
    expect(options()).toEqual(["Default box", "Main cash (USD)", "Safe (USD)"]);
    expect(chosen()).toBe("");
  });

  it("lists every box with its currency until the tender is known, in Arabic where a box has an Arabic name", async () => {
    render(<Picker start={null} />);
    expect(options()).toContain("Main cash (USD) · USD");
    expect(options()).toHaveLength(BOXES.length + 1);
    await act(() => i18n.changeLanguage("ar"));
    expect(options()).toContain("الصندوق الرئيسي · USD");
    expect(options()).toContain("Safe (USD) · USD");
  });

  it("waits for the boxes before touching the choice, and says when they could not be read", () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <BoxPicker label="Box" boxes={undefined} currency="USD" method="cash" value="cash_usd" onChange={onChange} />,
    );
    expect((screen.getByLabelText("Box") as HTMLSelectElement).disabled).toBe(true);
    expect(options()).toEqual(["Loading boxes…"]);
    rerender(<BoxPicker label="Box" boxes={undefined} failed currency="USD" method="cash" value="cash_usd" onChange={onChange} />);
    expect(screen.getByRole("alert").textContent).toBe("The boxes could not be loaded.");
    expect(onChange).not.toHaveBeenCalled();
  });
});
