#!/usr/bin/env bash
# Installs the live room's JavaScript client (livekit-client, pinned in package.json and package-lock.json)
# into node_modules with `npm ci`; does nothing when node_modules already matches the lock file.
# Install scripts stay off: the build takes only the client's prebuilt browser bundle.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=node_modules/.lumavo-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp" &&
   [ -f node_modules/livekit-client/dist/livekit-client.umd.js ]; then
  exit 0
fi
echo "==> installing the live room's client (npm ci)" >&2
npm ci --ignore-scripts --no-audit --no-fund
cp package-lock.json "$stamp"
