// Starts the fake server on 127.0.0.1 with the demo fixtures and prints what a
// person needs to use it: the pairing codes, the people and their PINs.
import { demoCatalogueSize, largestCatalogueSize } from "./catalogue.js";
import { demoFixtures } from "./fixtures.js";
import { startFakeServer } from "./server.js";

function portFromEnv(): number {
  const text = process.env.FAKE_SERVER_PORT ?? "8787";
  const port = Number(text);
  if (!/^\d+$/.test(text) || port < 1 || port > 65535) {
    console.error(`fake-server: FAKE_SERVER_PORT must be a port number from 1 to 65535, not "${text}".`);
    process.exit(2);
  }
  return port;
}

function catalogueSizeFromEnv(): number {
  const text = process.env.FAKE_SERVER_CATALOGUE_SIZE ?? String(demoCatalogueSize);
  const size = Number(text);
  if (!/^\d+$/.test(text) || size < demoCatalogueSize || size > largestCatalogueSize) {
    console.error(
      `fake-server: FAKE_SERVER_CATALOGUE_SIZE must be a number of products from ${demoCatalogueSize} to ${largestCatalogueSize}, not "${text}".`,
    );
    process.exit(2);
  }
  return size;
}

function printDemo(url: string, catalogueSize: number): void {
  const business = demoFixtures.businesses[0]!;
  console.log(`fake-server: listening on ${url} (control API under ${url}/__control/)`);
  console.log(`Demo business: ${business.name} (${business.id}), ${catalogueSize} products (images under ${url}/images/)`);
  for (const code of demoFixtures.pairingCodes.filter((c) => c.businessId === business.id)) {
    const shown = `${code.code.slice(0, 4)}-${code.code.slice(4)}`;
    console.log(`  pairing code ${shown}${code.registerId ? ` (register ${code.registerId})` : " (no register)"}`);
  }
  console.log("People (PIN, e-mail / password):");
  for (const p of demoFixtures.people) {
    const pin = p.pin ?? "no PIN";
    const note = p.mustChangePassword ? " (temporary password: must choose a new one)" : "";
    console.log(`  ${p.name.padEnd(14)} ${p.roleName.padEnd(14)} PIN ${pin.padEnd(7)} ${p.email} / ${p.password}${note}`);
  }
}

const port = portFromEnv();
const catalogueSize = catalogueSizeFromEnv();
const server = await startFakeServer({ port, catalogueSize, verbose: process.env.FAKE_SERVER_VERBOSE === "1" }).catch((e: unknown) => {
  const busy = (e as NodeJS.ErrnoException).code === "EADDRINUSE";
  console.error(
    busy
      ? `fake-server: port ${port} on 127.0.0.1 is already in use; set FAKE_SERVER_PORT to another one.`
      : `fake-server: could not start: ${e instanceof Error ? e.message : String(e)}`,
  );
  process.exit(1);
});
printDemo(server.url, catalogueSize);
const stop = () => {
  void server.close().then(() => process.exit(0));
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
