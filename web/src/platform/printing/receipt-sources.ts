// What printing a sale's receipt reads from the server: the receipt record,
// the business's template (kept for the life of the page), the business
// details (five minutes) and the printer configuration's automatic print.
// One query key each, so the dialog, the quick print and the reprint share
// the answers.
import { useQuery, type QueryClient } from "@tanstack/react-query";
import type { ReceiptTemplate } from "../../../../contract/server";
import type { ReceiptRecord } from "./print-hook";
import { readPrinterSettings } from "./printer-store";
import { procedureKey } from "../server/query-client";
import { usePage, type PageObjects } from "../session/page-objects";

export const BUSINESS_INFO_FRESH_MS = 300_000;

export const receiptKey = (transactionId: string) => procedureKey("pos.receipt", { transactionId });

export function receiptQuery(server: PageObjects["server"], transactionId: string) {
  return {
    queryKey: receiptKey(transactionId),
    queryFn: async () => (await server.pos.receipt.query({ transactionId })) as ReceiptRecord,
    retry: false,
  };
}

export function templateQuery(server: PageObjects["server"]) {
  return {
    queryKey: procedureKey("pos.receiptTemplate.get"),
    queryFn: () => server.pos.receiptTemplate.get.query(),
    staleTime: Infinity,
    retry: false,
  };
}

export function businessQuery(server: PageObjects["server"]) {
  return {
    queryKey: procedureKey("pos.businessInfo"),
    queryFn: () => server.pos.businessInfo.query(),
    staleTime: BUSINESS_INFO_FRESH_MS,
  };
}

export function useReceiptTemplate(enabled = true) {
  const { server } = usePage();
  return useQuery({ ...templateQuery(server), enabled });
}

export function useBusinessInfo() {
  const { server } = usePage();
  return useQuery(businessQuery(server));
}

export function printerConfigQuery(server: PageObjects["server"]) {
  return { queryKey: procedureKey("pos.printerConfig.get"), queryFn: () => server.pos.printerConfig.get.query() };
}

/**
 * Whether the printer configuration asks the receipt dialog to print by
 * itself: the answer held, read again behind it when stale, else asked for;
 * one that cannot be read asks for nothing.
 */
export async function autoPrintSetting(queryClient: QueryClient, server: PageObjects["server"]): Promise<boolean> {
  try {
    const config = await queryClient.ensureQueryData({ ...printerConfigQuery(server), revalidateIfStale: true });
    return config.autoPrintReceipt;
  } catch {
    return false;
  }
}

/** The template a receipt prints with: the one in force at the sale laid over today's. */
export function templateOf(receipt: ReceiptRecord | null, live: ReceiptTemplate | null | undefined): ReceiptTemplate | null {
  const snapshot = receipt?.templateSnapshot;
  if (snapshot && typeof snapshot === "object") return { ...(live ?? {}), ...(snapshot as ReceiptTemplate) };
  return live ?? null;
}

/** The template's answer, or none when it could not be read: a failed template never holds a print back. */
export async function settledTemplate(queryClient: QueryClient, server: PageObjects["server"]): Promise<ReceiptTemplate | null> {
  try {
    return await queryClient.fetchQuery(templateQuery(server));
  } catch {
    return null;
  }
}

/** The device's printer setting: kick the drawer after a cash sale's receipt. */
export function drawerOnReceipt(): boolean {
  return readPrinterSettings().openCashDrawerOnReceipt;
}
