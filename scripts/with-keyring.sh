#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring,
# under a throw-away HOME, so credential-store tests use a real Secret Service
# and never the user's own keyring.
#
# The command starts only once the keyring owns the Secret Service name: a client
# that asks earlier makes the bus start a second, locked keyring of its own (with
# the bus's HOME), and every store then fails.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export TAVORIN_KEYRING_HOME="$keyring_home"
dbus-run-session -- bash -c '
  export HOME="$TAVORIN_KEYRING_HOME"
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  exec "$@"' with-keyring "$@"
