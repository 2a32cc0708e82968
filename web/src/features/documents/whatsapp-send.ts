// Sending a sales invoice on WhatsApp: the message goes to the customer's
// phone through WhatsApp's click-to-chat page. The send is only recorded once
// the person confirms it, so the answer tells the caller to open the record
// dialog with the phone as recipient; a chat that did not open records nothing.
import type { DocumentRef } from "../../../../contract/server";
import type { ServerClient } from "../../platform/server/client";
import { toast } from "../../platform/notify/toast-store";
import { openExternalLink } from "../../platform/shell/links";
import { dollars, whatsappLink } from "./delivery-rules";

export interface WhatsAppSend {
  server: ServerClient;
  t: (key: string, values?: Record<string, string>) => string;
  businessName: string;
  total: unknown;
  balance: unknown;
  open?: (address: string) => Promise<boolean>;
}

/** The phone to confirm the send with, or null when nothing was sent. */
export async function sendOnWhatsApp(ref: DocumentRef, send: WhatsAppSend): Promise<string | null> {
  let contact: { partyPhone: string | null; documentLabel: string };
  try {
    contact = await send.server.documents.deliveryContact.query(ref);
  } catch (error) {
    toast.error(send.t("documents.whatsapp.notOpened"), error instanceof Error ? error.message : undefined);
    return null;
  }
  const message = send.t("documents.whatsapp.message", {
    business: send.businessName,
    number: contact.documentLabel,
    total: dollars(send.total),
    balance: dollars(send.balance),
  });
  const link = whatsappLink(contact.partyPhone, message);
  if (!link) {
    toast.error(send.t("documents.whatsapp.noPhone"));
    return null;
  }
  if (!(await (send.open ?? openExternalLink)(link))) {
    toast.error(send.t("documents.whatsapp.notOpened"));
    return null;
  }
  return contact.partyPhone;
}
