// The update server of the browser tests: the update document and its
// packages on a loopback port, each package signed with a key the test made
// (Debian's minisign). `paceMs` sends a package in pieces that far apart, so
// that a page can be seen downloading it; `hold` keeps an answer part-way
// for as long as a test looks at the page meanwhile.
import { execFileSync } from 'node:child_process';
import { appendFileSync, copyFileSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';

export function startUpdateServer(files, { paceMs = 0, pieceBytes = 65536 } = {}) {
  const holds = new Map();
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const body = files[request.url];
      if (body === undefined) {
        response.writeHead(404, 'Not Found').end();
        return;
      }
      response.writeHead(200, { 'Content-Length': body.length });
      const hold = holds.get(request.url);
      if (hold) holds.delete(request.url);
      if (!hold && (paceMs === 0 || body.length <= pieceBytes)) {
        response.end(body);
        return;
      }
      let at = 0;
      const next = () => {
        if (response.destroyed) return;
        if (hold && !hold.released && at >= hold.afterBytes) {
          // One byte a second keeps the till's stall limit from ending the
          // answer; the last byte waits for the release.
          if (at < body.length - 1) response.write(body.subarray(at, ++at));
          setTimeout(next, 1000);
          return;
        }
        const end = Math.min(at + pieceBytes, body.length, hold && !hold.released ? hold.afterBytes : body.length);
        response.write(body.subarray(at, end));
        at = end;
        if (at >= body.length) response.end();
        else if (hold && !hold.released && at >= hold.afterBytes) next();
        else setTimeout(next, paceMs);
      };
      hold?.reached();
      next();
    });
    /**
     * Holds the next answer for `url` after its first `afterBytes` bytes until
     * `release` is called; `reached` settles once that answer has begun.
     */
    server.hold = (url, afterBytes = 0) => {
      const hold = { afterBytes, released: false };
      const reached = new Promise((settle) => (hold.reached = settle));
      holds.set(url, hold);
      return { reached, release: () => (hold.released = true) };
    };
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// A copy of `installer` made `padBytes` longer with comment lines, and its signature.
export function signedPackage(dir, installer, padBytes = 0) {
  const pub = join(dir, 'maker.pub');
  const key = join(dir, 'maker.key');
  execFileSync('minisign', ['-G', '-f', '-W', '-p', pub, '-s', key], { stdio: 'ignore' });
  const file = join(dir, 'tivra-setup.sh');
  copyFileSync(installer, file);
  if (padBytes > 0) appendFileSync(file, `\n${'#'.repeat(99)}\n`.repeat(Math.ceil(padBytes / 101)));
  execFileSync('minisign', ['-S', '-s', key, '-m', file, '-x', `${file}.minisig`], { stdio: 'ignore' });
  return {
    publicKey: readFileSync(pub).toString('base64'),
    signature: readFileSync(`${file}.minisig`).toString('base64'),
    bytes: readFileSync(file),
  };
}

/** The update document offering `version` of the package served at `url`. */
export function updateDocument(version, url, signature, notes = 'Faster receipts') {
  return Buffer.from(
    JSON.stringify({
      version,
      notes,
      pub_date: '2026-01-01T00:00:00Z',
      platforms: { 'linux-x86_64': { url, signature } },
    }),
  );
}
