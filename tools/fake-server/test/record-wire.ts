// Writes fixtures/wire/<name>.json from the scenarios, by asking a fresh fake
// server. Run after a deliberate change of the wire: `npm run record-wire`.
import { writeFileSync } from "node:fs";
import { startFakeServer } from "../src/server.js";
import { perform, prepare, scenarios, type WireExchange } from "./wire-replay.js";

const server = await startFakeServer({ port: 0 });
try {
  for (const scenario of scenarios) {
    await prepare(server, scenario.setup);
    const exchange: WireExchange = { ...scenario, response: await perform(server, scenario.request) };
    const file = new URL(`../fixtures/wire/${scenario.name}.json`, import.meta.url);
    writeFileSync(file, `${JSON.stringify(exchange, null, 2)}\n`);
    console.log(`recorded ${scenario.name}: ${exchange.response.status}`);
  }
} finally {
  await server.close();
}
