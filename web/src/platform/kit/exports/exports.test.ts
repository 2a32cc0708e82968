import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commandFailure, installFakeShell } from "../../../test/fake-shell";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { csvStreamBlob, exportCsv } from "./export-csv";
import { downloadFile } from "./download";

function base64Text(base64: string): string {
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
}

async function* batchesOf<T>(...batches: T[][]): AsyncGenerator<T[]> {
  for (const batch of batches) yield batch;
}

describe("downloadFile in a browser", () => {
  let clicked: { name: string; href: string; blob: Blob | undefined }[];
  const blobs = new Map<string, Blob>();

  beforeEach(() => {
    clicked = [];
    let n = 0;
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      const address = `blob:test/${++n}`;
      blobs.set(address, blob as Blob);
      return address;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((address) => blobs.delete(address));
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ name: this.download, href: this.href, blob: blobs.get(this.href) });
    });
  });
  afterEach(() => vi.restoreAllMocks());

  it("clicks a hidden link with the file name, then removes it and releases the address", async () => {
    await expect(exportCsv("sales.csv", ["Item", "Total"], [["=SUM(A1)", "-12.50"]])).resolves.toBe("sales.csv");
    expect(clicked).toHaveLength(1);
    expect(clicked[0]!.name).toBe("sales.csv");
    expect(document.querySelector("a[download]")).toBeNull();
    expect(blobs.size).toBe(0);
    const blob = clicked[0]!.blob!;
    expect(blob.type).toBe("text/csv;charset=utf-8;");
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.slice(3))).toBe("Item,Total\r\n'=SUM(A1),-12.50");
    expect(useToasts.getState().toasts).toEqual([]);
  });
});

describe("downloadFile in the till", () => {
  beforeEach(() => resetToastsForTests());

  it("hands the bytes to the till and says where the file went, under the name the till kept", async () => {
    const shell = installFakeShell({ answers: { save_download: () => ({ fileName: "sales (1).csv" }) } });
    await expect(exportCsv("sales.csv", ["Item"], [["Café"]])).resolves.toBe("sales (1).csv");
    const call = shell.calls.find((c) => c.cmd === "save_download")!;
    expect(call.args.fileName).toBe("sales.csv");
    expect(base64Text(call.args.data as string)).toBe("\uFEFFItem\r\nCafé");
    expect(useToasts.getState().toasts).toMatchObject([
      { type: "success", title: "Saved to your Downloads folder", description: "sales (1).csv" },
    ]);
  });

  it("carries a large binary file whole", async () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 31) % 256);
    const shell = installFakeShell({ answers: { save_download: (args) => ({ fileName: args.fileName }) } });
    await downloadFile("book.xlsx", new Blob([bytes]));
    const sent = Uint8Array.from(atob(shell.calls[0]!.args.data as string), (c) => c.charCodeAt(0));
    expect(sent).toEqual(bytes);
  });

  it("rejects with the till's failure and says nothing of a saved file", async () => {
    installFakeShell({
      answers: {
        save_download: () => {
          throw commandFailure("download.failed", "The file could not be saved");
        },
      },
    });
    await expect(exportCsv("a.csv", ["A"], [])).rejects.toMatchObject({ code: "download.failed" });
    expect(useToasts.getState().toasts).toEqual([]);
  });
});

describe("CSV written batch by batch", () => {
  it("writes the header line, then each non-empty batch after a line end", async () => {
    const blob = await csvStreamBlob(
      ["Number", "Total"],
      batchesOf(
        [["1", "10.00"]],
        [],
        [
          ["2", "-3.50"],
          ["+3", null],
        ],
      ),
    );
    const text = new TextDecoder().decode(new Uint8Array(await blob.arrayBuffer()).slice(3));
    expect(text).toBe("Number,Total\r\n1,10.00\r\n2,-3.50\r\n'+3,");
  });
});
