#!/usr/bin/env bash
# Builds LiveKit's own server for the tests against a real room into <build folder>/livekit/bin/server,
# once per build folder, from the Go module proxy at a pinned version. Says so in one "==>" line; with no
# Go 1.26 on PATH it says that instead and builds nothing (those tests then skip).
set -euo pipefail
cd "$(dirname "$0")/.."
version=v1.13.5
build=${1:?usage: scripts/livekit-server.sh <build folder>}
case "$build" in
  /*) dir="$build/livekit" ;;
  *) dir="$PWD/$build/livekit" ;;
esac
say() { echo "==> $*" >&2; }
if [ -x "$dir/bin/server" ]; then
  say "LiveKit's server $version for the tests is already in $build/livekit/bin"
  exit 0
fi
have=$(GOTOOLCHAIN=local go env GOVERSION 2>/dev/null || true)
if ! [[ "$have" =~ ^go1\.([0-9]+) ]] || [ "${BASH_REMATCH[1]}" -lt 26 ]; then
  say "no Go 1.26 on PATH (${have:-none}): the tests against LiveKit's server will be skipped"
  exit 0
fi
say "building LiveKit's server $version for the tests into $build/livekit/bin (once per build folder)"
mkdir -p "$dir"
# All that Go fetches and builds stays in the build folder, and writable, so that rm -rf removes it.
if ! GOTOOLCHAIN=local GOFLAGS=-modcacherw GOBIN="$dir/bin" GOPATH="$dir/gopath" GOMODCACHE="$dir/mod" \
  GOCACHE="$dir/cache" nice go install "github.com/livekit/livekit-server/cmd/server@$version" \
  >"$dir/install.log" 2>&1; then
  tail -n 30 "$dir/install.log" >&2
  echo "building LiveKit's server failed; its log is $build/livekit/install.log" >&2
  exit 1
fi
