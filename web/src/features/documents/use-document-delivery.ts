// The document delivery operations as a screen uses them, bound to the
// page's server and query cache: the manual record (with its toasts and the
// refresh of the history and summaries) and whether one is being sent, and
// the two automatic records.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { DocumentRef } from "../../../../contract/server";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import type { ManualRecordCheck } from "./delivery-rules";
import { captureBrowserPrint, recordThermalPrint, refreshDelivery } from "./document-delivery";

export type ManualRecordInput = Extract<ManualRecordCheck, { ok: true }>["input"];

export interface DocumentDelivery {
  /** Sends a manual record; answers whether it was kept. A failure shows the server's message. */
  recordDelivery(document: DocumentRef, input: ManualRecordInput): Promise<boolean>;
  isRecording: boolean;
  recordThermalPrint(document: DocumentRef): Promise<void>;
  captureBrowserPrint(document: DocumentRef): void;
}

export function useDocumentDelivery(): DocumentDelivery {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queries = useQueryClient();
  const manual = useMutation({
    mutationFn: ({ document, input }: { document: DocumentRef; input: ManualRecordInput }) =>
      server.documents.recordDelivery.mutate({ ...document, ...input }),
    meta: { ownsErrors: true },
  });
  return {
    recordDelivery: async (document, input) => {
      try {
        await manual.mutateAsync({ document, input });
      } catch (error) {
        toast.error(t("documents.record.failed"), error instanceof Error ? error.message : undefined);
        return false;
      }
      toast.success(t("documents.record.done"));
      refreshDelivery(queries, document);
      return true;
    },
    isRecording: manual.isPending,
    recordThermalPrint: (document) => recordThermalPrint(document, { server, queries }),
    captureBrowserPrint: (document) => captureBrowserPrint(document, { server, queries }),
  };
}
