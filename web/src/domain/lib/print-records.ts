// The kitchen ticket and the label as the page hands them to the till's
// `print_kitchen_ticket` and `print_label`: every text already in the
// ticket's or the label's language and written out.

/** One group of a deal's lines on a kitchen ticket, under its category. */
export interface KitchenDealGroup {
  category: string;
  lines: string[];
}

export interface KitchenTicketItem {
  name: string;
  quantity: number;
  modifiers?: string[];
  note?: string;
  category?: string;
  dealGroups?: KitchenDealGroup[];
}

export interface KitchenTicketPayload {
  /** A ticket that takes back what was sent before. */
  cancelled?: boolean;
  orderReference: string;
  orderType?: string;
  /** When the order was fired, already formatted. */
  firedAt: string;
  note?: string;
  items: KitchenTicketItem[];
}

/** A shelf or product label: its code prints as a barcode when it is plain ASCII. */
export interface LabelPayload {
  name: string;
  code?: string | null;
  price?: string | null;
}
