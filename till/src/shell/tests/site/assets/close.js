// Answers the window's close requests for the window tests, as the search
// part asks: "?hold" keeps the window open and reports each request through
// `test_heard`, closing for real when told "test-destroy"; "?hang" takes a
// request only after its script has been busy for five seconds.
const shell = window.__TIVRA__;
const mode = window.location.search.slice(1);

async function main() {
  if (mode === 'hold') {
    await shell.listen('tivra://close-requested', (event) => shell.invoke('test_heard', { event: event.event }));
    await shell.listen('test-destroy', () => shell.invoke('plugin:window|destroy', {}));
  } else if (mode === 'hang') {
    await shell.listen('tivra://close-requested', () => {
      const end = Date.now() + 5000;
      while (Date.now() < end) {
        // a page whose script does not come back
      }
    });
  }
  await shell.invoke('test_report', { mode });
}

main();
