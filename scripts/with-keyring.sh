#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring,
# under a throw-away HOME, so credential-store tests use a real Secret Service
# and never the user's own keyring. Answers the command's exit status.
#
# The command starts only once the keyring owns the Secret Service name: a client
# that asks earlier makes the bus start a second, locked keyring of its own (with
# the bus's HOME), and every store then fails.
#
# Nothing of the session outlives the wrapper, whether the command succeeds,
# fails, or the wrapper is interrupted or timed out: every process started here
# carries TAVORIN_KEYRING_HOME in its environment (the daemons the bus starts on
# demand and whatever the command leaves behind as well), and all of them are
# ended on the way out. If the wrapper itself is killed outright, the bus, the
# keyring and the command get SIGTERM from the kernel as their parent dies, and
# what the bus started goes down with it.
set -uo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
session_home=$(mktemp -d)
export TAVORIN_KEYRING_HOME="$session_home"
command_pid=""

# The processes whose environment names this session, except this shell. One
# grep over every environment (a process each would be slow on a busy machine);
# the grep and its subshell carry the name too, and are gone once it answers.
session_processes() {
  local file pid
  for file in $(grep -lsxzF "TAVORIN_KEYRING_HOME=$session_home" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" != "$$" ] && [ -d "/proc/$pid" ] && echo "$pid"
  done
}

end_session() {
  trap '' INT TERM HUP
  [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null
  local left
  left=$(session_processes)
  [ -n "$left" ] && kill -TERM $left 2>/dev/null
  for _ in $(seq 50); do
    left=$(session_processes)
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -n "$left" ] && kill -KILL $left 2>/dev/null
  rm -rf "$session_home"
}
trap end_session EXIT
# A signal ends the wait below at once; the exit then runs end_session.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "with-keyring: $1" >&2
  [ -s "$session_home/session.log" ] && cat "$session_home/session.log" >&2
  exit 1
}

export HOME="$session_home"
# Children die with this shell: setpriv asks the kernel for SIGTERM when their
# parent ends, which no trap can do for a SIGKILL. (Each is started straight
# from this shell, so that this shell is the parent.)
setpriv --pdeathsig TERM dbus-daemon --session --nofork --nopidfile --print-address=3 \
  3>"$session_home/bus-address" 2>>"$session_home/session.log" &
for _ in $(seq 100); do
  [ -s "$session_home/bus-address" ] && break
  sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$session_home/bus-address")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the D-Bus session did not start"
export DBUS_SESSION_BUS_ADDRESS

printf "test-password" | setpriv --pdeathsig TERM gnome-keyring-daemon --foreground --unlock --components=secrets \
  >/dev/null 2>>"$session_home/session.log" &
owned=""
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    owned=1
    break
  fi
  sleep 0.05
done
[ -n "$owned" ] || fail "the keyring did not take the Secret Service name"

# In the background so that a signal to this shell is handled at once; the
# command keeps this shell's input.
setpriv --pdeathsig TERM "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
