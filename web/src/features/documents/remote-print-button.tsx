// "Print at the warehouse": sends a sales invoice to the till that prints
// the invoice role, says where it goes and when that till was last seen,
// and follows the newest job until it is no longer waiting or printing.
// Every press is a new job with a key of its own.
import { useMutation, useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { DocumentRef } from "../../../../contract/server";
import { randomUuid } from "../../domain/lib/random-id";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import { jobsStillMoving, PRINT_JOBS_POLL_MS, printLocale, seenAgo } from "./delivery-rules";

const ROLE = "invoice";

export function RemotePrintButton({ document }: { document: DocumentRef }) {
  const { t, i18n } = useTranslation("pos");
  const { server } = usePage();
  const target = useQuery({
    queryKey: ["pos.printerConfig.resolveTarget", ROLE],
    queryFn: () => server.pos.printerConfig.resolveTarget.query({ role: ROLE }),
  });
  const jobs = useQuery({
    queryKey: ["pos.printJobs.listForDocument", document.documentType, document.documentId],
    queryFn: () => server.pos.printJobs.listForDocument.query(document),
    refetchInterval: (query) => (jobsStillMoving(query.state.data) ? PRINT_JOBS_POLL_MS : false),
  });
  const enqueue = useMutation({
    mutationFn: () =>
      server.pos.printJobs.enqueue.mutate({ ...document, role: ROLE, locale: printLocale(i18n.language), idempotencyKey: randomUuid() }),
    meta: { ownsErrors: true },
    onSuccess: () => void jobs.refetch(),
    onError: (error) => toast.error(t("documents.remote.failed"), error instanceof Error ? error.message : undefined),
  });
  const station = target.data;
  const newest = jobs.data?.[0];
  const seen = station?.ok ? seenAgo(station.lastSeenAt, Date.now()) : null;
  return (
    <div className="remote-print">
      <button type="button" disabled={!station?.ok || enqueue.isPending} onClick={() => enqueue.mutate()}>
        {t("documents.remote.button")}
      </button>
      {station && !station.ok ? (
        <p className="documents-warning" role="status">
          {t("documents.remote.noStation")}
        </p>
      ) : null}
      {station?.ok && seen ? (
        <p className="documents-hint">
          {t("documents.remote.goesTo", {
            label: station.terminalLabel,
            seen: t(`documents.remote.seen.${seen.key}`, { count: seen.count }),
          })}
        </p>
      ) : null}
      {newest ? (
        <p className={`delivery-badge is-job-${newest.status}`}>
          {t(`documents.remote.status.${newest.status}`)}
          {newest.status === "failed" && newest.lastError ? ` · ${newest.lastError}` : null}
        </p>
      ) : null}
    </div>
  );
}
