// The English sentences of the refusals the till's rules raise, by the key
// a screen translates them with, and the labels put into them. They are the
// rules' own, so that the stand-in and the page read the same words without
// either reaching into the other; the page's dictionary carries each key in
// every language, its English the same as here.
export const RULE_SENTENCES = {
  money: {
    label: {
      amount: "amount",
      amountDue: "amount due",
      dollarAmount: "dollar amount",
      liraAmount: "lira amount",
      exchangeRate: "exchange rate",
      quantity: "quantity",
      unitPrice: "unit price",
      step: "rounding step",
      taxRate: "tax rate",
      total: "total",
    },
    error: {
      notDecimal: "{{label}} is not a decimal string ({{text}})",
      notFinite: "{{label}} is not a finite number in range ({{value}})",
      dueTooManyDecimals: "An amount due in dollars has at most two decimals ({{text}})",
      liraTooManyDecimals: "A lira amount has too many decimals ({{text}})",
      dollarTooManyDecimals: "A dollar amount or rate has too many decimals ({{amount}} at {{rate}})",
      notWholeLira: "{{label}} must be whole lira ({{text}})",
      rateNotPositive: "The exchange rate must be more than zero ({{text}})",
      negativeDue: "Cannot round a negative amount due ({{text}})",
      stepNotPositive: "The rounding step must be more than zero ({{step}})",
    },
    settle: {
      noLegs: "A payment needs at least one leg",
      legNotPositive: "Payment {{n}} must be more than zero",
      alreadyCovered: "The payments before the last one already cover the sale",
      lastMustBe: "The last payment must be {{amount}} {{currency}}: what remains, rounded by the shop's rule",
      liraDueNotWhole: "What is due must be whole lira, more than zero ({{text}})",
      lessThanACent: "What remains is less than a cent: the payments before the last one cover the sale",
    },
  },
  tax: {
    error: {
      rate: "Invalid exchange rate for tax determination: '{{rate}}'",
      liraNotWhole: "Line '{{lineRef}}' lira amount must be whole lira ({{text}})",
      noRate: "No effective VAT rate for tax class '{{taxClass}}' in jurisdiction '{{jurisdiction}}' as of {{date}}",
    },
  },
} as const;
