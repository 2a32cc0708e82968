import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { actionVerdict, matchesKey, useRowActionKeys, type RowAction } from "./row-actions";
import { bulkConfirmation, bulkOutcome } from "./bulk";

interface Entry {
  id: string;
  status: "draft" | "posted";
  reversal: boolean;
}

const draft = (id: string): Entry => ({ id, status: "draft", reversal: false });
const posted = (id: string, reversal = false): Entry => ({ id, status: "posted", reversal });

const post: RowAction<Entry> = {
  id: "post",
  label: "Post",
  key: "P",
  targets: "many",
  max: 20,
  permission: "admin.accounting.post",
  rules: [
    {
      allowed: (entry) => entry.status === "draft",
      refusal: (n) =>
        n === 1
          ? "One of the selected entries is not a draft. Only a draft can be posted."
          : `${n} of the selected entries are not drafts. Only a draft can be posted.`,
    },
  ],
};

const reverse: RowAction<Entry> = {
  id: "reverse",
  label: "Reverse",
  key: "R",
  targets: "one",
  permission: "admin.accounting.post",
  rules: [
    { allowed: (entry) => entry.status === "posted", refusal: "Only a posted entry can be reversed." },
    { allowed: (entry) => !entry.reversal, refusal: "A reversing entry cannot be reversed again." },
  ],
};

const open: RowAction<Entry> = { id: "open", label: "Open entry", key: "Enter", targets: "one" };

const poster = { permissions: ["admin.accounting.post"] };

afterEach(() => resetToastsForTests());

describe("row actions from their table", () => {
  it.each([
    ["nothing selected", post, [], poster, { allowed: false, why: "nothing" }],
    ["a one-row action on two rows", reverse, [posted("a"), posted("b")], poster, { allowed: false, why: "nothing" }],
    [
      "more than the most",
      post,
      Array.from({ length: 21 }, (_, at) => draft(`d${at}`)),
      poster,
      { why: "tooMany", refusal: "Select at most 20 at a time." },
    ],
    ["no permission", post, [draft("a")], { permissions: [] }, { why: "permission", permission: "admin.accounting.post" }],
    [
      "one of many refused",
      post,
      [draft("a"), posted("b")],
      poster,
      { why: "rule", refusal: "One of the selected entries is not a draft. Only a draft can be posted." },
    ],
    [
      "several refused",
      post,
      [posted("a"), posted("b"), draft("c")],
      poster,
      { why: "rule", refusal: "2 of the selected entries are not drafts. Only a draft can be posted." },
    ],
    ["the first failing rule speaks", reverse, [draft("a")], poster, { why: "rule", refusal: "Only a posted entry can be reversed." }],
    ["the second rule", reverse, [posted("a", true)], poster, { why: "rule", refusal: "A reversing entry cannot be reversed again." }],
    ["allowed", post, [draft("a"), draft("b")], poster, { allowed: true }],
  ] as const)("%s", (_case, action, targets, user, expected) => {
    expect(actionVerdict(action as RowAction<Entry>, targets, user)).toMatchObject(expected);
  });

  it.each([
    ["P", { key: "p" }, true],
    ["P", { key: "P", shiftKey: true }, true],
    ["P", { key: "p", ctrlKey: true }, false],
    ["Enter", { key: "Enter" }, true],
    ["Mod+Backspace", { key: "Backspace", ctrlKey: true }, true],
    ["Mod+Backspace", { key: "Backspace" }, false],
    ["Mod+Backspace", { key: "Backspace", ctrlKey: true, altKey: true }, false],
  ])("%s matches %j: %s", (spec, init, expected) => {
    expect(matchesKey(spec, new KeyboardEvent("keydown", init))).toBe(expected);
  });
});

function Rows({ targets, run }: { targets: Entry[]; run: (action: RowAction<Entry>, rows: readonly Entry[]) => void }) {
  useRowActionKeys([open, post, reverse], targets, poster, run);
  return (
    <>
      <input aria-label="Search" />
      <button type="button">Export</button>
    </>
  );
}

describe("row action keys", () => {
  it("runs an allowed action on the rows, explains a refused one, and leaves keys typed into a field alone", () => {
    const run = vi.fn();
    const { rerender } = render(<Rows targets={[draft("a"), draft("b")]} run={run} />);
    fireEvent.keyDown(document.body, { key: "p" });
    expect(run).toHaveBeenCalledWith(post, [draft("a"), draft("b")]);
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Search" }), { key: "p" });
    expect(run).toHaveBeenCalledTimes(1);
    rerender(<Rows targets={[draft("a")]} run={run} />);
    fireEvent.keyDown(document.body, { key: "r" });
    expect(run).toHaveBeenCalledTimes(1);
    expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["Only a posted entry can be reversed."]);
    fireEvent.keyDown(screen.getByRole("button", { name: "Export" }), { key: "Enter" });
    expect(run).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document.body, { key: "Enter" });
    expect(run).toHaveBeenLastCalledWith(open, [draft("a")]);
  });
});

describe("bulk actions", () => {
  it("counts how many of the selection the action takes", () => {
    expect(bulkConfirmation(post, [draft("a"), posted("b"), draft("c")])).toMatchObject({ n: 2, total: 3, every: false, none: false });
    expect(bulkConfirmation(post, [draft("a")])).toMatchObject({ n: 1, total: 1, every: true });
    expect(bulkConfirmation(post, [posted("a")])).toMatchObject({ n: 0, none: true });
  });

  it("names every requested row the server did not do, with its reason or none", () => {
    expect(
      bulkOutcome(
        ["p1", "p2", "p3", "p4"],
        ["p1", "p3"],
        [
          { id: "p2", reason: "maker_checker" },
          { id: "zz", reason: "not_draft" },
        ],
      ),
    ).toEqual({
      done: ["p1", "p3"],
      refused: [
        { id: "p2", reason: "maker_checker" },
        { id: "p4", reason: null },
      ],
    });
  });
});
