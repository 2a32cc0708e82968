import { beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MantineProvider } from "@mantine/core";
import { resetToastsForTests, useToasts } from "../../notify/toast-store";
import { ExportProgress } from "./export-progress";
import { collectAll, pagesByOffset } from "./pagers";
import { useLongExport, type ExportOutcome, type ExportWork } from "./use-long-export";

let outcome: Promise<ExportOutcome> | null = null;

function Harness({ work }: { work: ExportWork }) {
  const exporter = useLongExport();
  return (
    <>
      <button
        onClick={() => {
          outcome = exporter.run(work, "Export failed");
        }}
      >
        Export
      </button>
      <ExportProgress progress={exporter.progress} onCancel={exporter.cancel} />
    </>
  );
}

/** A list of 30 rows served 10 a page, each page held until the test lets it go. */
function heldPages() {
  const asked: number[] = [];
  const waiting: (() => void)[] = [];
  const fetchPage = (offset: number) =>
    new Promise<{ rows: number[]; total: number }>((resolve) => {
      asked.push(offset);
      waiting.push(() => resolve({ rows: Array.from({ length: 10 }, (_, i) => offset + i), total: 30 }));
    });
  const release = () => act(async () => waiting.shift()?.());
  return { asked, fetchPage, release };
}

function renderHarness(work: ExportWork) {
  render(
    <MantineProvider>
      <Harness work={work} />
    </MantineProvider>,
  );
  fireEvent.click(screen.getByText("Export"));
}

describe("a long export", () => {
  beforeEach(() => {
    resetToastsForTests();
    outcome = null;
  });

  it("shows how far it is and ends with its line gone", async () => {
    const pages = heldPages();
    renderHarness((signal, onProgress) => collectAll(pagesByOffset(pages.fetchPage, signal), onProgress));
    await pages.release();
    expect(await screen.findByText("Exporting 10 of 30…")).toBeTruthy();
    await pages.release();
    await pages.release();
    await expect(outcome).resolves.toBe("done");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("stops at Cancel: no further request, no message", async () => {
    const pages = heldPages();
    renderHarness((signal, onProgress) => collectAll(pagesByOffset(pages.fetchPage, signal), onProgress));
    await pages.release();
    await screen.findByText("Exporting 10 of 30…");
    fireEvent.click(screen.getByText("Cancel"));
    await pages.release();
    await expect(outcome).resolves.toBe("cancelled");
    expect(pages.asked).toEqual([0, 10]);
    expect(useToasts.getState().toasts).toEqual([]);
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());
  });

  it("shows the page's failure with the server's words", async () => {
    renderHarness(async () => {
      throw new Error("The server is out of reach.");
    });
    await expect(outcome).resolves.toBe("failed");
    expect(useToasts.getState().toasts).toMatchObject([
      { type: "error", title: "Export failed", description: "The server is out of reach." },
    ]);
  });
});
