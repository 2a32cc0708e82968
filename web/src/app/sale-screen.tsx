// The sale screen as the till shows it: the sale feature's page with the
// payment's parts in it (where its dialog is drawn, and what follows a
// payment), the payment choosing an account sale's customer with the sale's
// customer picker.
import { SaleCompletion } from "../features/payment/completion/sale-completion";
import { PaymentHost } from "../features/payment/payment-host";
import { CustomerPicker } from "../features/sale/order/customer-picker";
import { SalePage } from "../features/sale/sale-page";

const payment = <PaymentHost customerPicker={CustomerPicker} />;

export function SaleScreen() {
  return <SalePage payment={payment} completion={SaleCompletion} />;
}
