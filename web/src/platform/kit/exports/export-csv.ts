// CSV exports as files: the byte order mark first, so that spreadsheet
// programs read the text as UTF-8, then the header line and the rows. A
// stream export writes each batch as it arrives, for lists too large for
// one request.
import { BYTE_ORDER_MARK, CSV_LINE_END, CSV_TYPE, csvLine, csvText, type SheetRow } from "./csv";
import { downloadFile } from "./download";

export function csvBlob(headers: readonly string[], rows: readonly SheetRow[]): Blob {
  return new Blob([BYTE_ORDER_MARK + csvText(headers, rows)], { type: CSV_TYPE });
}

/** Saves the CSV file; answers the name it was kept under. */
export function exportCsv(fileName: string, headers: readonly string[], rows: readonly SheetRow[]): Promise<string> {
  return downloadFile(fileName, csvBlob(headers, rows));
}

/** The CSV of the batches as they come: each non-empty batch after a line end of its own. */
export async function csvStreamBlob(headers: readonly string[], batches: AsyncIterable<readonly SheetRow[]>): Promise<Blob> {
  const parts: string[] = [BYTE_ORDER_MARK + csvLine(headers)];
  for await (const batch of batches) {
    if (batch.length === 0) continue;
    parts.push(CSV_LINE_END + batch.map(csvLine).join(CSV_LINE_END));
  }
  return new Blob(parts, { type: CSV_TYPE });
}

export async function exportCsvStream(
  fileName: string,
  headers: readonly string[],
  batches: AsyncIterable<readonly SheetRow[]>,
): Promise<string> {
  return downloadFile(fileName, await csvStreamBlob(headers, batches));
}
