// The till's own window (WebKitGTK, under the test command's display),
// driven through WebKit's WebDriver: the page it opens at start must reach
// the pairing screen and pair against the fake server, as in the browser.
import { after, before, describe, test } from 'node:test';
import { freePort, makeHome, removeHome, startFakeServer, startWebDriver, tivraBin, waitFor } from './harness.mjs';
import { demo } from './flows.mjs';

const noDisplay = !process.env.DISPLAY;
if (noDisplay && process.env.TIVRA_REQUIRE_TEST_TOOLS === '1') {
  throw new Error('the window test needs a display: the test command starts Xvfb');
}

// One WebDriver session on a till in `home`: answers {call, stop}.
async function startWindow(home, env) {
  const driver = await startWebDriver(home, env);
  const { call } = driver;
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: tivraBin, args: ['--automation'] } } },
  });
  const at = (path) => `/session/${session.sessionId}${path}`;
  return {
    path: async () => new URL(await call('GET', at('/url'))).pathname,
    text: () => call('POST', at('/execute/sync'), { script: 'return document.body.innerText', args: [] }),
    run: (script) => call('POST', at('/execute/sync'), { script, args: [] }),
    async stop() {
      await call('DELETE', at('')).catch(() => {});
      driver.stop();
    },
  };
}

describe("the till's own window", { skip: noDisplay && 'no display', timeout: 90000 }, () => {
  let server, home, window;

  before(async () => {
    server = await startFakeServer(await freePort());
    home = makeHome();
    window = await startWindow(home, { TIVRA_API_URL: server.url });
  });
  after(async () => {
    await window?.stop();
    await server?.stop().catch(() => {});
    if (home) removeHome(home);
  });

  test('opens on the pairing screen and pairs with the demo code', async () => {
    await waitFor(async () => (await window.path()) === '/pair', 20000, 'the window to show "/pair"');
    await waitFor(async () => /Pair this device/.test(await window.text()), 15000, 'the pairing screen');
    // Typed as a person would, through the field's own input event.
    await window.run(`
      const field = document.querySelector('input');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      set.call(field, ${JSON.stringify(demo.boundCode)});
      field.dispatchEvent(new Event('input', { bubbles: true }));
      [...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Pair device').click();`);
    await waitFor(async () => (await window.path()) === '/login', 20000, 'the window to land on "/login"');
    await waitFor(async () => demo.pairedTo.test(await window.text()), 10000, 'the paired business');
  });
});
