// Drives the shell from the page for the window tests: calls commands,
// listens to an event, and reports what it saw through `test_report`.
const shell = window.__TIVRA__;

async function outcome(call) {
  try {
    return { value: await call() };
  } catch (error) {
    return error instanceof Error ? { error: error.message, code: error.code, isError: true } : { error };
  }
}

async function main() {
  const report = {
    label: shell.windowLabel,
    platform: shell.platform,
    serverUrl: shell.serverUrl,
    secure: window.isSecureContext,
    randomUUID: typeof crypto.randomUUID === 'function',
    inlineRan: window.inlineRan === true,
    // The stylesheet takes the body's margin away, once it was accepted as CSS.
    stylesheet: getComputedStyle(document.body).marginTop === '0px',
  };
  try {
    report.evalRan = eval('true');
  } catch (_) {
    report.evalRan = false;
  }
  report.echo = await outcome(() => shell.invoke('test_echo', { text: "it's </script>\u2028" }));
  report.failure = await outcome(() => shell.invoke('test_fail', {}));
  report.missing = await outcome(() => shell.invoke('no_such_command'));
  report.listened = await outcome(() =>
    shell.listen('test-event', (event) => shell.invoke('test_heard', { event: event.event, payload: event.payload })),
  ).then((r) => ('error' in r ? r : { value: typeof r.value }));
  await shell.listen('tivra://resize', (event) => shell.invoke('test_resized', event.payload));
  await shell.invoke('test_report', report);
}

main();
