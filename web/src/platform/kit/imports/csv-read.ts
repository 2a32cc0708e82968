// Reading CSV text into cells as they are written: quoted cells may hold the
// separator, quotes (doubled) and line ends. The separator is the one of
// ",", ";" and tab that the first line uses most outside quotes, since banks
// that write a decimal comma separate their cells with ";".

const SEPARATORS = [",", ";", "\t"] as const;

function firstLineCounts(text: string): Record<string, number> {
  const counts: Record<string, number> = { ",": 0, ";": 0, "\t": 0 };
  let quoted = false;
  for (const ch of text) {
    if (ch === '"') quoted = !quoted;
    else if (!quoted && (ch === "\n" || ch === "\r")) break;
    else if (!quoted && ch in counts) counts[ch]!++;
  }
  return counts;
}

export function csvSeparator(text: string): string {
  const counts = firstLineCounts(text);
  return SEPARATORS.reduce((best, sep) => (counts[sep]! > counts[best]! ? sep : best), ",");
}

/** The rows of CSV text, each cell as written (quotes removed); stops after `maxRows` rows when given. */
export function parseCsv(text: string, maxRows = Infinity): string[][] {
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  const separator = csvSeparator(body);
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  const endRow = () => {
    row.push(cell);
    rows.push(row);
    row = [];
    cell = "";
  };
  for (let i = 0; i < body.length && rows.length < maxRows; i++) {
    const ch = body[i]!;
    if (quoted) {
      if (ch !== '"') cell += ch;
      else if (body[i + 1] === '"') {
        cell += '"';
        i++;
      } else quoted = false;
    } else if (ch === '"' && cell === "") quoted = true;
    else if (ch === separator) {
      row.push(cell);
      cell = "";
    } else if (ch === "\r" || ch === "\n") {
      if (ch === "\r" && body[i + 1] === "\n") i++;
      endRow();
    } else cell += ch;
  }
  if ((cell !== "" || row.length > 0) && rows.length < maxRows) endRow();
  return rows;
}
