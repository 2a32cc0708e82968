#!/usr/bin/env bash
# The demo's server: the fake server on 127.0.0.1 (FAKE_SERVER_PORT, default
# 8787) with the demo business. It prints the pairing codes, people and PINs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$here/tools/fake-server"
if [ ! -d node_modules ]; then
  echo "fake-server: installing its npm packages (npm ci)"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
exec node --import tsx src/main.ts
