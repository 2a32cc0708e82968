import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MantineProvider } from "@mantine/core";
import { useState } from "react";
import { setLocale } from "../i18n/locale-store";
import { PhoneField, type PhoneFieldProps } from "./phone-field";

type Harness = Partial<PhoneFieldProps> & { initial?: string };

function renderField({ initial = "", ...props }: Harness = {}) {
  const changes: string[] = [];
  const validity = vi.fn();
  let setOutside: (value: string) => void = () => {};
  function Form() {
    const [value, setValue] = useState(initial);
    setOutside = setValue;
    return (
      <PhoneField
        label="Phone"
        value={value}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
        onValidityChange={validity}
        {...props}
      />
    );
  }
  const view = render(
    <MantineProvider>
      <Form />
    </MantineProvider>,
  );
  const country = () => screen.getByRole("combobox", { name: "Country code" }) as HTMLSelectElement;
  const number = () => screen.getByRole("textbox") as HTMLInputElement;
  return {
    ...view,
    changes,
    validity,
    country,
    number,
    last: () => changes.at(-1),
    type: (text: string) => fireEvent.change(number(), { target: { value: text } }),
    choose: (iso: string) => fireEvent.change(country(), { target: { value: iso } }),
    setOutside: (value: string) => setOutside(value),
  };
}

describe("phone field", () => {
  it.each([
    ["empty, on the default country", "", undefined, "LB", ""],
    ["empty, on the business's country", "", "AE", "AE", ""],
    ["a valid number, on its country", "+447400123456", undefined, "GB", "7400123456"],
    ["an invalid number, on Other", "+96112", undefined, "other", "+96112"],
  ])("starts %s", (_case, initial, defaultCountry, choice, shown) => {
    const field = renderField({ initial, defaultCountry });
    expect(field.country().value).toBe(choice);
    expect(field.number().value).toBe(shown);
  });

  it("joins what is typed with the chosen country, and empties the value when the input is emptied", () => {
    const field = renderField();
    field.type("03 123 456");
    expect(field.last()).toBe("+9613123456");
    expect(field.number().value).toBe("03 123 456");
    expect(field.validity).toHaveBeenLastCalledWith(true);
    field.choose("FR");
    expect(field.last()).toBe("+333123456");
    field.type("");
    expect(field.last()).toBe("");
  });

  it("under Other makes the typed text international, and keeps the national part when a country is chosen after", () => {
    const field = renderField();
    field.choose("other");
    expect(field.number().placeholder).toBe("+ country code and number");
    field.type("0044 7400 123456");
    expect(field.last()).toBe("+447400123456");
    field.choose("GB");
    expect(field.number().value).toBe("7400123456");
    expect(field.last()).toBe("+447400123456");

    field.choose("other");
    field.type("33 6.12.34.56.78");
    expect(field.last()).toBe("+33612345678");
    field.choose("LB");
    expect(field.number().value).toBe("");
  });

  it("explains an invalid number, hints at Other, and lets the form's message replace its own", () => {
    const field = renderField({ required: true });
    expect(field.container.querySelector("label")?.textContent).toBe("Phone *");
    field.type("12");
    expect(screen.getByText("Expected e.g. +961 70123456")).toBeTruthy();
    expect(screen.getByText("Different format or country? Choose Other in the country list.")).toBeTruthy();
    expect(field.validity).toHaveBeenLastCalledWith(false);

    field.choose("other");
    expect(screen.getByText("Enter the whole number with its country code, e.g. +13125551234")).toBeTruthy();
    expect(screen.queryByText(/Choose Other/)).toBeNull();

    field.rerender(
      <MantineProvider>
        <PhoneField label="Phone" value="+12" onChange={() => {}} error="This number is already used" />
      </MantineProvider>,
    );
    expect(screen.getByText("This number is already used")).toBeTruthy();
    expect(screen.queryByText(/Enter the whole number/)).toBeNull();
  });

  it("moves the country when the value changes from outside, but not while the person types", () => {
    const field = renderField();
    field.type("7");
    expect([field.country().value, field.number().value]).toEqual(["LB", "7"]);
    act(() => field.setOutside("+33612345678"));
    expect([field.country().value, field.number().value]).toEqual(["FR", "612345678"]);
    act(() => field.setOutside("+1"));
    expect([field.country().value, field.number().value]).toEqual(["other", "+1"]);
  });

  it("names the countries in the interface language", () => {
    setLocale("fr");
    renderField();
    const select = screen.getByRole("combobox", { name: "Indicatif du pays" }) as HTMLSelectElement;
    const labels = Array.from(select.options, (option) => option.textContent);
    expect(labels).toContain("+961 Liban");
    expect(labels.at(-1)).toBe("Autre");
    setLocale("en");
  });
});
