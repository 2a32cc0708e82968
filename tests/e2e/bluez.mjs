// The printers a browser test prints to: the BlueZ stand-in with Bluetooth
// LE printers (tools/ble-printer-standin) on a private D-Bus bus of the
// test's own, and the virtual network printer. Every wait has a deadline.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { waitFor, withDeadline } from './harness.mjs';

const standIn = fileURLToPath(new URL('../../tools/ble-printer-standin/bluez_printers.py', import.meta.url));
export const virtualPrinterBin =
  process.env.TIVRA_VIRTUAL_PRINTER || fileURLToPath(new URL('../../build/tools/virtual-printer/tivra-virtual-printer', import.meta.url));

// Starts `command` and waits until its output matches `ready`; answers
// {child, output(), stop()}.
async function startProcess(command, args, env, ready, what) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => {
    output += chunk;
  });
  child.stderr.on('data', (chunk) => {
    output += chunk;
  });
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
    child.once('error', (error) => resolve({ error: error.message }));
  });
  await withDeadline(
    Promise.race([
      waitFor(() => ready.test(output), 20000, `${what} to start`),
      exited.then((how) => {
        throw new Error(`${what} ended (${JSON.stringify(how)}):\n${output}`);
      }),
    ]),
    25000,
    `${what} to start`,
  );
  async function stop() {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill('SIGTERM');
    await withDeadline(exited, 10000, `${what} to stop`).catch(() => child.kill('SIGKILL'));
  }
  return { child, output: () => output, stop };
}

// A private bus in `folder` with the stand-in's `printers` on it. Each piece
// a printer takes is appended to `<folder>/record/<address>.bin`. Answers
// {address, record, stop()}.
export async function startBluez(folder, printers) {
  mkdirSync(join(folder, 'record'), { recursive: true });
  const config = join(folder, 'bus.conf');
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${join(folder, 'bus')}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const bus = await startProcess(
    '/usr/bin/dbus-daemon',
    [`--config-file=${config}`, '--nofork', '--print-address'],
    {},
    /^unix:\S+\n/,
    'the private dbus-daemon',
  );
  const address = bus.output().split('\n')[0];
  let bluez;
  try {
    const parameters = JSON.stringify({ adapters: ['hci0'], printers, record: join(folder, 'record') });
    bluez = await startProcess(
      '/usr/bin/python3',
      ['-m', 'dbusmock', '--system', '--template', standIn, '--logfile', join(folder, 'calls.log'), '-p', parameters],
      { DBUS_SYSTEM_BUS_ADDRESS: address },
      /^ready$/m,
      'the BlueZ stand-in',
    );
  } catch (failure) {
    await bus.stop();
    throw failure;
  }
  return {
    address,
    record: join(folder, 'record'),
    async stop() {
      await bluez.stop();
      await bus.stop();
    },
  };
}

// The virtual printer on a free loopback port, keeping its jobs in `out`.
// Answers {port, out, stop()}.
export async function startVirtualPrinter(out) {
  mkdirSync(out, { recursive: true });
  const printer = await startProcess(virtualPrinterBin, ['--port', '0', '--out', out], {}, /listening on \S+:\d+/, 'the virtual printer');
  const port = Number(/listening on \S+:(\d+)/.exec(printer.output())[1]);
  return { port, out, stop: printer.stop };
}
