import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { ENTRY_SEARCH_DEBOUNCE_MS, SEARCH_DEBOUNCE_MS, useListSearch } from "./list-search";

function SearchBox({ ms, onQuery }: { ms?: number; onQuery: (value: string) => void }) {
  const [address, setAddress] = useState("");
  const [typed, setTyped] = useListSearch(
    address,
    (value) => {
      onQuery(value);
      setAddress(value);
    },
    ms,
  );
  return (
    <>
      <input aria-label="Search" value={typed} onChange={(event) => setTyped(event.target.value)} />
      <button type="button" onClick={() => setAddress("")}>
        Clear filters
      </button>
      <output>{address}</output>
    </>
  );
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the list's search box", () => {
  it.each([
    ["a list", undefined, SEARCH_DEBOUNCE_MS],
    ["an entry screen", ENTRY_SEARCH_DEBOUNCE_MS, ENTRY_SEARCH_DEBOUNCE_MS],
  ])("on %s asks once the person has paused, with the trimmed text", (_where, ms, wait) => {
    const onQuery = vi.fn();
    render(<SearchBox ms={ms} onQuery={onQuery} />);
    const box = screen.getByRole("textbox", { name: "Search" });
    fireEvent.change(box, { target: { value: "ac" } });
    act(() => {
      vi.advanceTimersByTime(wait - 50);
    });
    fireEvent.change(box, { target: { value: " acme " } });
    act(() => {
      vi.advanceTimersByTime(wait - 1);
    });
    expect(onQuery).not.toHaveBeenCalled();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(onQuery.mock.calls).toEqual([["acme"]]);
  });

  it("keeps what is typed after a pause and follows the address when it is changed elsewhere", () => {
    const onQuery = vi.fn();
    render(<SearchBox onQuery={onQuery} />);
    const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Search" });
    fireEvent.change(box, { target: { value: "acme" } });
    act(() => {
      vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS);
    });
    fireEvent.change(box, { target: { value: "acme co" } });
    expect(box.value).toBe("acme co");
    act(() => {
      vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS);
    });
    expect(screen.getByRole("status").textContent).toBe("acme co");
    fireEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(box.value).toBe("");
    act(() => {
      vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS);
    });
    expect(onQuery.mock.calls).toEqual([["acme"], ["acme co"]]);
  });
});
