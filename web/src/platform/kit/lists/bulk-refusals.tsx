// After a bulk action, the rows the server left unchanged, each with the
// page's sentence for its reason: "Some payouts were not approved" / "2
// payouts were left unchanged and are still selected." and one line per
// row. The page selects those rows again (`bulkOutcome`).
//
//   <BulkRefusals title="Some payouts were not approved" summary={…}
//     rows={out.refused.map((r) => ({ id: r.id, name: nameOf(r.id), reason: reasonText(r.reason) }))}
//     onDismiss={() => setOutcome(null)} />
import { useTranslation } from "react-i18next";
import { OutsideText } from "../../lib/outside-text";
import "./lists.css";

export interface RefusedRow {
  id: string;
  /** The row as the person knows it (a number, a person's name), as the server sent it. */
  name: string;
  reason: string;
}

export function BulkRefusals({
  title,
  summary,
  rows,
  onDismiss,
}: {
  title: string;
  summary: string;
  rows: readonly RefusedRow[];
  onDismiss: () => void;
}) {
  const { t } = useTranslation("admin");
  if (rows.length === 0) return null;
  return (
    <section className="kit-bulk-refusals" role="alert" aria-label={title}>
      <header>
        <h3>{title}</h3>
        <button type="button" aria-label={t("kit.lists.dismiss")} onClick={onDismiss}>
          ×
        </button>
      </header>
      <p>{summary}</p>
      <ul>
        {rows.map((row) => (
          <li key={row.id} data-id={row.id}>
            <OutsideText text={row.name} />: {row.reason}
          </li>
        ))}
      </ul>
    </section>
  );
}
