#!/usr/bin/env bash
# Runs a test binary inside a private D-Bus session with an unlocked gnome-keyring-daemon, and ends the
# daemon afterwards whatever happens.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec timeout -k 5 100 dbus-run-session -- bash -c '
  printf lumavo-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  # Wait (bounded) until the keyring owns its bus name.
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  LUMAVO_REAL_KEYRING=1 timeout -k 5 60 "$@"
  rc=$?
  kill "$daemon" 2>/dev/null
  for _ in $(seq 1 20); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$daemon" 2>/dev/null
  exit $rc' bash "$@"
