import { act, fireEvent, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PaymentTerm } from "../../../../../contract/server";
import { renderWithQueries } from "../../../test/queries";
import { i18n } from "../../i18n";
import { type PageObjects, PageObjectsProvider, pageObjects } from "../../session/page-objects";
import { PaymentTermsPicker } from "./payment-terms-picker";

const TERMS: PaymentTerm[] = [
  { id: "net15", name: "Net 15", nameAr: null, days: 15, isDefault: false },
  { id: "net30", name: "Net 30", nameAr: "خلال ٣٠ يومًا", days: 30, isDefault: true },
];

function standIn(list: () => Promise<PaymentTerm[]>) {
  const query = vi.fn(list);
  const server = { accounting: { paymentTerms: { list: { query } } } };
  return { objects: { ...pageObjects, server: server as unknown as PageObjects["server"] }, query };
}

async function show(list: () => Promise<PaymentTerm[]>, start: number | null = null, defaultDays: number | null = null) {
  const stand = standIn(list);
  const onChange = vi.fn();
  function Form() {
    const [days, setDays] = useState(start);
    return (
      <PaymentTermsPicker
        label="Terms"
        value={days}
        defaultDays={defaultDays}
        onChange={(next) => {
          setDays(next);
          onChange(next);
        }}
      />
    );
  }
  await renderWithQueries(
    <PageObjectsProvider objects={stand.objects}>
      <Form />
    </PageObjectsProvider>,
  );
  return { ...stand, onChange };
}

const picker = () => screen.getByLabelText("Terms") as HTMLSelectElement;
const options = () => Array.from(picker().options, (o) => o.text);

afterEach(async () => {
  await act(() => i18n.changeLanguage("en"));
});

describe("the payment-terms picker", () => {
  it("offers not set, each term with its days, and custom days from 0 to 365", async () => {
    const { onChange } = await show(async () => TERMS, 30);
    expect(options()).toEqual(["Not set", "Net 15 (15 days)", "Net 30 (30 days)", "Custom"]);
    expect(picker().value).toBe("net30");
    fireEvent.change(picker(), { target: { value: "net15" } });
    expect(onChange).toHaveBeenLastCalledWith(15);
    fireEvent.change(picker(), { target: { value: "" } });
    expect(onChange).toHaveBeenLastCalledWith(null);

    fireEvent.change(picker(), { target: { value: "custom" } });
    const days = screen.getByLabelText("Days") as HTMLInputElement;
    fireEvent.change(days, { target: { value: "366" } });
    expect(screen.getByRole("alert").textContent).toBe("Enter a whole number of days from 0 to 365.");
    expect(onChange).toHaveBeenLastCalledWith(null);
    fireEvent.change(days, { target: { value: "45" } });
    expect(onChange).toHaveBeenLastCalledWith(45);
    expect(screen.queryByRole("alert")).toBeNull();
    // Days a term has, typed as custom, stay custom rather than jumping to the term.
    fireEvent.change(days, { target: { value: "30" } });
    expect(picker().value).toBe("custom");
  });

  it("shows days no term has as custom, and names terms in Arabic in an Arabic interface", async () => {
    await show(async () => TERMS, 45);
    expect(picker().value).toBe("custom");
    expect((screen.getByLabelText("Days") as HTMLInputElement).value).toBe("45");
    await act(() => i18n.changeLanguage("ar"));
    expect(options()).toContain("\u2068خلال ٣٠ يومًا\u2069 (\u2068" + "30" + "\u2069 يومًا)");
  });

  it.each([
    ["no terms", async () => [] as PaymentTerm[], null, "On receipt"],
    ["no terms and a default of 30 days", async () => [] as PaymentTerm[], 30, "30 days"],
    ["terms that could not be read", () => Promise.reject(new Error("down")), null, "On receipt"],
  ])("with %s is a plain days field", async (_, list, defaultDays, placeholder) => {
    const { onChange, query } = await show(list, null, defaultDays);
    const field = await screen.findByLabelText("Terms");
    expect(field.tagName).toBe("INPUT");
    expect((field as HTMLInputElement).placeholder).toBe(placeholder);
    fireEvent.change(field, { target: { value: "٦٠" } });
    expect(onChange).toHaveBeenLastCalledWith(60);
    fireEvent.change(field, { target: { value: "" } });
    expect(onChange).toHaveBeenLastCalledWith(null);
    // Not retried: the plain field works without them.
    expect(query).toHaveBeenCalledTimes(1);
  });
});
