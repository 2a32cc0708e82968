// Whether a sale or a payment is open at the till. The selling screens
// register the real answer; until they do, none is open.
let source: () => boolean = () => false;

export function setSaleOpenSource(next: () => boolean): void {
  source = next;
}

export const saleOrPaymentOpen = (): boolean => source();
