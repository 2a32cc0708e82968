// A private CUPS scheduler for a browser test: its own folders under the
// test's, listening only on a Unix socket of its own, with raw queues added
// on demand. The till is pointed at it with CUPS_SERVER. Every wait has a
// deadline.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor, withDeadline } from './harness.mjs';

// Answers {socket, addQueue(name, deviceUri), stop()}.
export async function startCups(folder) {
  const dir = join(folder, 'cups');
  mkdirSync(dir, { recursive: true });
  // The scheduler runs its backends as user lp: they must reach the folders.
  chmodSync(folder, 0o755);
  chmodSync(dir, 0o755);
  for (const sub of ['spool', 'cache', 'state', 'log', 'tmp', 'serverbin']) mkdirSync(join(dir, sub), { recursive: true });
  for (const entry of readdirSync('/usr/lib/cups')) symlinkSync(join('/usr/lib/cups', entry), join(dir, 'serverbin', entry));
  const socket = join(dir, 'cups.sock');
  writeFileSync(
    join(dir, 'cupsd.conf'),
    `Listen ${socket}\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n` +
      '<Location />\n  Order allow,deny\n  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n',
  );
  writeFileSync(
    join(dir, 'cups-files.conf'),
    [
      `ServerRoot ${dir}`,
      `RequestRoot ${join(dir, 'spool')}`,
      `TempDir ${join(dir, 'tmp')}`,
      `CacheDir ${join(dir, 'cache')}`,
      `StateDir ${join(dir, 'state')}`,
      `ErrorLog ${join(dir, 'log/error_log')}`,
      `AccessLog ${join(dir, 'log/access_log')}`,
      `PageLog ${join(dir, 'log/page_log')}`,
      'DataDir /usr/share/cups',
      `ServerBin ${join(dir, 'serverbin')}`,
      'User lp',
      'Group lp',
      'SystemGroup root',
      'FileDevice Yes',
      '',
    ].join('\n'),
  );
  const child = spawn('cupsd', ['-f', '-c', join(dir, 'cupsd.conf'), '-s', join(dir, 'cups-files.conf')], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
    child.once('error', (error) => resolve({ error: error.message }));
  });
  async function stop() {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill('SIGTERM');
    await withDeadline(exited, 10000, 'cupsd to stop').catch(() => child.kill('SIGKILL'));
  }
  try {
    await withDeadline(
      Promise.race([
        waitFor(() => existsSync(socket), 15000, 'cupsd to open its socket'),
        exited.then((how) => {
          throw new Error(`cupsd ended (${JSON.stringify(how)}):\n${output}`);
        }),
      ]),
      20000,
      'cupsd to start',
    );
  } catch (failure) {
    await stop();
    throw failure;
  }
  function addQueue(name, deviceUri) {
    const added = spawnSync('lpadmin', ['-h', socket, '-p', name, '-E', '-v', deviceUri, '-m', 'raw'], {
      encoding: 'utf8',
      timeout: 15000,
    });
    if (added.status !== 0) throw new Error(`lpadmin could not add ${name}: ${added.stderr || added.error?.message}`);
  }
  return { socket, addQueue, stop };
}
