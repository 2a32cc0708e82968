import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState, type FormEvent } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { OnScreenKeyboard } from "./onscreen-keyboard";
import { OSK_STORAGE_KEY, useOnScreenKeyboard } from "./osk-store";
import { isNumericField, targetField } from "./osk-target";
import { modalStack } from "./modal-host";

function Form({ onSubmit }: { onSubmit?: () => void }) {
  const [name, setName] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit?.();
  };
  return (
    <form onSubmit={submit}>
      <input aria-label="Price" inputMode="decimal" defaultValue="" />
      <input aria-label="Name" value={name} onChange={(event) => setName(event.target.value)} />
      <output aria-label="Name seen">{name}</output>
      <input aria-label="Code" maxLength={4} defaultValue="" />
      <textarea aria-label="Note" defaultValue="" />
    </form>
  );
}

async function openKeyboard(form = <Form />) {
  act(() => {
    useOnScreenKeyboard.setState({ open: true, textLayout: "latin" });
  });
  render(
    <>
      {form}
      <OnScreenKeyboard />
    </>,
  );
  // The panel's script loads the first time it opens.
  await screen.findByRole("group", { name: "On-screen keyboard" }, { timeout: 5000 });
}

/** Focuses a field and waits until the panel types into it. */
async function focus(name: string) {
  const field = screen.getByLabelText(name) as HTMLInputElement;
  act(() => field.focus());
  await waitFor(() => expect(screen.queryByText("Tap a field to type into it")).toBeNull());
  return field;
}
const tap = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const shownLayout = () => screen.getAllByRole("radio").find((radio) => radio.getAttribute("aria-checked") === "true")?.textContent;

beforeEach(() => act(() => useOnScreenKeyboard.setState({ open: false, textLayout: "latin" })));

describe("which field the keyboard types into", () => {
  it.each([
    ['<input type="text">', true, false],
    ['<input type="search">', true, false],
    ['<input type="number">', true, true],
    ['<input type="tel">', true, true],
    ['<input inputmode="decimal">', true, true],
    ['<input type="email" inputmode="numeric">', true, true],
    ["<textarea></textarea>", true, false],
    ['<textarea inputmode="numeric"></textarea>', true, false],
    ['<input type="text" disabled>', false, false],
    ['<input type="text" readonly>', false, false],
    ['<input type="checkbox">', false, false],
    ["<button>ok</button>", false, false],
  ])("%s: a target %s, numeric %s", (html, target, numeric) => {
    document.body.innerHTML = html;
    const field = targetField(document.body.firstElementChild);
    expect(field !== null).toBe(target);
    if (field) expect(isNumericField(field)).toBe(numeric);
  });
});

describe("the on-screen keyboard", () => {
  it("follows the focus: numeric for a price field, back to the last text layout for a name", async () => {
    await openKeyboard();
    act(() => {
      useOnScreenKeyboard.setState({ textLayout: "arabic" });
    });
    await focus("Price");
    await waitFor(() => expect(shownLayout()).toBe("123"));
    await focus("Name");
    await waitFor(() => expect(shownLayout()).toBe("عربي"));
  });

  it("types through the field's own setter so the page's state follows, over the selection, keeping the focus", async () => {
    await openKeyboard();
    const name = await focus("Name");
    for (const key of ["s", "a", "l", "t"]) tap(key);
    expect(screen.getByLabelText("Name seen").textContent).toBe("salt");
    name.setSelectionRange(1, 3);
    tap("Shift");
    tap("U");
    expect(name.value).toBe("sUt");
    // Shift is one-shot.
    tap("m");
    expect(name.value).toBe("sUmt");
    expect(document.activeElement).toBe(name);
    // Nor does it outlast a key that types no letter.
    tap("Shift");
    tap("Backspace");
    tap("n");
    expect(name.value).toBe("sUnt");
    name.setSelectionRange(0, 0);
    tap("Backspace");
    expect(name.value).toBe("sUnt");
    tap("Clear");
    expect(screen.getByLabelText("Name seen").textContent).toBe("");
  });

  it("refuses a key past the field's maximum length", async () => {
    await openKeyboard();
    const code = await focus("Code");
    for (const key of ["1", "2", "3", "4", "5"]) tap(key);
    expect(code.value).toBe("1234");
  });

  it("types a line break into a text area on Enter unless a key handler took the key", async () => {
    await openKeyboard();
    const note = (await focus("Note")) as unknown as HTMLTextAreaElement;
    tap("a");
    tap("Enter");
    expect(note.value).toBe("a\n");
    const take = (event: KeyboardEvent) => event.preventDefault();
    note.addEventListener("keydown", take);
    tap("Enter");
    expect(note.value).toBe("a\n");
    note.removeEventListener("keydown", take);
  });

  it("submits the form of an input on Enter", async () => {
    let submitted = 0;
    await openKeyboard(<Form onSubmit={() => submitted++} />);
    await focus("Name");
    tap("Enter");
    expect(submitted).toBe(1);
  });

  it("with no focused field shows the hint and types nothing", async () => {
    await openKeyboard();
    expect(screen.getByText("Tap a field to type into it")).toBeTruthy();
    expect((screen.getByRole("button", { name: "q" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("types the Arabic layout's double key and its comma", async () => {
    await openKeyboard();
    const name = await focus("Name");
    fireEvent.click(screen.getByRole("radio", { name: "عربي" }));
    tap("لا");
    tap("،");
    expect(name.value).toBe("لا،");
    expect(useOnScreenKeyboard.getState().textLayout).toBe("arabic");
  });

  it("makes room for dialogs while open and gives it back when hidden", async () => {
    await openKeyboard();
    await waitFor(() => expect(document.documentElement.style.getPropertyValue("--osk-inset")).toMatch(/px$/));
    expect(document.documentElement.hasAttribute("data-osk-open")).toBe(true);
    tap("Hide keyboard");
    expect(screen.queryByRole("group", { name: "On-screen keyboard" })).toBeNull();
    expect(document.documentElement.style.getPropertyValue("--osk-inset")).toBe("");
    expect(document.documentElement.hasAttribute("data-osk-open")).toBe(false);
  });

  it("is open again after a restart, in the same text layout", async () => {
    act(() => {
      useOnScreenKeyboard.setState({ open: true, textLayout: "arabic" });
    });
    const stored = window.localStorage.getItem(OSK_STORAGE_KEY);
    act(() => {
      useOnScreenKeyboard.setState({ open: false, textLayout: "latin" });
    });
    window.localStorage.setItem(OSK_STORAGE_KEY, stored!);
    await act(() => useOnScreenKeyboard.persist.rehydrate());
    expect(useOnScreenKeyboard.getState()).toMatchObject({ open: true, textLayout: "arabic" });
  });
});

describe("the modal dialog the panel lives in", () => {
  const [payment, approval, weight] = ["payment", "approval", "weight"].map((id) =>
    Object.assign(document.createElement("dialog"), { id }),
  );
  it.each([
    ["the first one opened", [], [payment!], ["payment"]],
    ["one opened over it goes last, whatever its place in the page", [payment!], [approval!, payment!], ["payment", "approval"]],
    ["the one below again once the upper closes", [payment!, approval!], [payment!], ["payment"]],
    ["none once all are closed", [payment!, weight!], [], []],
  ])("%s", (_, previous, open, ids) => {
    expect(modalStack(previous, open).map((dialog) => dialog.id)).toEqual(ids);
  });
});
