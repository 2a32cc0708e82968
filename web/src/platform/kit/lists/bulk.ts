// A bulk action in two steps. Before: how many of the selected rows the
// action can take ("Approve 3 of the 5 selected payouts?"), or none. After:
// which of the requested rows the server did, and for each it did not, the
// reason it gave (a code the page turns into its sentence), so the page can
// select those again and list them.
//
//   const ask = bulkConfirmation(approve, selectedRows);   // { eligible, n, total, every, none }
//   const out = bulkOutcome(requestedIds, answer.approvedIds, answer.refused);
//   selection.setAll(out.refused.map((r) => r.id));
import { eligibleRows, type RowAction } from "./row-actions";

export interface BulkConfirmation<Row> {
  eligible: Row[];
  /** The rows the action will take. */
  n: number;
  /** The rows selected. */
  total: number;
  /** Every selected row can be taken: the short confirmation. */
  every: boolean;
  /** Not one can: no confirmation, the refusal instead. */
  none: boolean;
}

export function bulkConfirmation<Row>(action: RowAction<Row>, targets: readonly Row[]): BulkConfirmation<Row> {
  const eligible = eligibleRows(action, targets);
  return { eligible, n: eligible.length, total: targets.length, every: eligible.length === targets.length, none: eligible.length === 0 };
}

export interface BulkRefusal<Id> {
  id: Id;
  /** The server's reason code, when it gave one. */
  reason: string | null;
}

export interface BulkOutcome<Id> {
  done: Id[];
  refused: BulkRefusal<Id>[];
}

/**
 * What became of each requested row. A row the server neither did nor
 * refused is refused without a reason: the person must not take silence for
 * success.
 */
export function bulkOutcome<Id>(
  requested: readonly Id[],
  done: readonly Id[],
  refusals: readonly { id: Id; reason?: string | null }[] = [],
): BulkOutcome<Id> {
  const doneSet = new Set(done);
  const reasons = new Map(refusals.map((refusal) => [refusal.id, refusal.reason ?? null]));
  return {
    done: requested.filter((id) => doneSet.has(id)),
    refused: requested.filter((id) => !doneSet.has(id)).map((id) => ({ id, reason: reasons.get(id) ?? null })),
  };
}
