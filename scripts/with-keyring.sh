#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring,
# under a throw-away HOME, so credential-store tests use a real Secret Service
# and never the user's own keyring.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export TAVORIN_KEYRING_HOME="$keyring_home"
exec dbus-run-session -- bash -c '
  export HOME="$TAVORIN_KEYRING_HOME"
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$@"' with-keyring "$@"
