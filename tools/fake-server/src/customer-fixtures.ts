// A few hundred made-up customers of the demo business, so the till's
// customer cache has pages to crawl: Lebanese mobiles and landlines in the
// stored international form, a few without a phone, every seventh with a
// delivery address. Built the same way every time.
import type { CustomerFixture } from "./fixtures.js";

export const generatedCustomerCount = 320;

// No name here contains another fixture customer's name ("nour", "rima"),
// so the searches the tests make still find only their customers.
const firstNames = [
  "Ziad",
  "Maya",
  "Elie",
  "Hiba",
  "Samir",
  "Layal",
  "Fadi",
  "Joelle",
  "Tarek",
  "Yara",
  "Walid",
  "Carla",
  "Bassam",
  "Dima",
  "Rami",
  "Lara",
];
const lastNames = [
  "Haddad",
  "Khoury",
  "Saliba",
  "Aoun",
  "Frem",
  "Gemayel",
  "Chidiac",
  "Nassif",
  "Karam",
  "Abboud",
  "Daher",
  "Hobeika",
  "Sfeir",
  "Bitar",
  "Tannous",
  "Zein",
  "Makhlouf",
];
const cities = ["Beirut", "Jounieh", "Byblos", "Zahle", "Tripoli", "Saida", "Batroun"];
const mobilePrefixes = ["3", "70", "76", "78", "79", "81"];

function phoneOf(i: number): string | null {
  if (i % 23 === 0) return null;
  // Six digits that walk the range without repeating within the fixtures.
  const line = String(100000 + ((i * 7919) % 900000)).padStart(6, "0");
  if (i % 9 === 0) return `+9611${line}`;
  return `+961${mobilePrefixes[i % mobilePrefixes.length]}${line}`;
}

export function generatedCustomers(businessId: string): CustomerFixture[] {
  return Array.from({ length: generatedCustomerCount }, (_, i) => {
    const n = i + 1;
    const id = `cus_gen_${String(n).padStart(4, "0")}`;
    const addresses: CustomerFixture["addresses"] =
      n % 7 === 0
        ? [
            {
              id: `adr_gen_${String(n).padStart(4, "0")}`,
              label: "Home",
              addressLine1: `Street ${n % 40}, Bldg ${n}`,
              addressLine2: null,
              city: cities[n % cities.length]!,
              region: null,
              deliveryInstructions: n % 14 === 0 ? "Call on arrival" : null,
              isDefault: true,
            },
          ]
        : [];
    return {
      id,
      businessId,
      name: `${firstNames[n % firstNames.length]} ${lastNames[(n * 5) % lastNames.length]}`,
      phone: phoneOf(n),
      email: null,
      taxId: null,
      customerType: n % 17 === 0 ? "company" : "individual",
      addresses,
      locations: [],
    };
  });
}
