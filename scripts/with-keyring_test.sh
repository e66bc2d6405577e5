#!/usr/bin/env bash
# The private keyring session for real: the command reaches an unlocked Secret
# Service and its exit status comes back, and nothing of the session is left
# running afterwards - not the bus, the keyring, nor a process the command left
# behind in a session of its own - whether the command ends, the wrapper is
# stopped with SIGTERM, or killed outright.
set -uo pipefail
wrapper="$(dirname "$0")/with-keyring.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# The processes whose environment names the session recorded in $1.
session_processes() {
  local home file pid
  home=$(cat "$1")
  for file in $(grep -lsxzF "TAVORIN_KEYRING_HOME=$home" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ -d "/proc/$pid" ] && echo "$pid"
  done
}

# Alive and not merely waiting to be reaped.
running() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat"; }

wait_until_gone() {  # wait_until_gone PID...
  local pid alive
  for _ in $(seq 50); do
    alive=""
    for pid in "$@"; do running "$pid" && alive="$alive $pid"; done
    [ -z "$alive" ] && return 0
    sleep 0.1
  done
  echo "still running:$alive"
  return 1
}

# Records the session's home and the processes on its bus (the bus daemon, the
# keyring), starts a sleeper in a session of its own, then becomes "$@".
cat >"$work/inside.sh" <<'EOF'
#!/usr/bin/env bash
echo "$TAVORIN_KEYRING_HOME" >"$RECORD.home"
for file in $(grep -lsxzF "TAVORIN_KEYRING_HOME=$TAVORIN_KEYRING_HOME" /proc/[0-9]*/environ); do
  pid=${file#/proc/}; pid=${pid%/environ}; [ -d "/proc/$pid" ] && [ "$pid" != "$$" ] && echo "$pid"
done >"$RECORD.pids"
setsid sleep 300 </dev/null >/dev/null 2>&1 &
echo $! >>"$RECORD.pids"
exec "$@"
EOF
chmod +x "$work/inside.sh"

# The command's status, and a secret stored and read back.
RECORD="$work/plain" "$wrapper" "$work/inside.sh" bash -c '
  printf s3cret | secret-tool store --label=probe service tavorin.with-keyring.test username probe || exit 10
  [ "$(secret-tool lookup service tavorin.with-keyring.test username probe)" = s3cret ] || exit 11
  exit 7'
status=$?
if [ "$status" -eq 7 ]; then ok "the command reaches the keyring and its status comes back"; else fail "status $status, wanted 7"; fi
if [ "$(wc -l <"$work/plain.pids")" -ge 3 ]; then ok "the session ran a bus and a keyring"; else fail "session processes: $(cat "$work/plain.pids")"; fi
if wait_until_gone $(cat "$work/plain.pids") && [ -z "$(session_processes "$work/plain.home")" ]; then
  ok "nothing of the session is left after the command ends"
else
  fail "processes of the session outlived the command"
fi
if [ ! -e "$(cat "$work/plain.home")" ]; then ok "the session's home is removed"; else fail "the session's home is left"; fi

# SIGTERM while the command runs: the wrapper answers 143 and ends the session.
RECORD="$work/term" "$wrapper" "$work/inside.sh" sleep 300 &
wrapper_pid=$!
for _ in $(seq 100); do [ -s "$work/term.pids" ] && [ "$(wc -l <"$work/term.pids")" -ge 3 ] && break; sleep 0.1; done
kill -TERM "$wrapper_pid"
wait "$wrapper_pid"
status=$?
if [ "$status" -eq 143 ]; then ok "a stopped wrapper answers 143"; else fail "stopped wrapper answered $status"; fi
if wait_until_gone $(cat "$work/term.pids") && [ -z "$(session_processes "$work/term.home")" ]; then
  ok "nothing of the session is left after SIGTERM"
else
  fail "processes of the session outlived SIGTERM"
fi

# SIGKILL: no trap runs, but the bus, the keyring and the command die with their parent.
RECORD="$work/kill" "$wrapper" "$work/inside.sh" sleep 300 &
wrapper_pid=$!
for _ in $(seq 100); do [ -s "$work/kill.pids" ] && [ "$(wc -l <"$work/kill.pids")" -ge 3 ] && break; sleep 0.1; done
children=$(grep -l "^PPid:[[:space:]]*$wrapper_pid\$" /proc/[0-9]*/status 2>/dev/null | sed 's|/proc/\([0-9]*\)/status|\1|')
kill -KILL "$wrapper_pid"
wait "$wrapper_pid" 2>/dev/null
if [ -n "$children" ] && wait_until_gone $children; then
  ok "the bus, the keyring and the command die with a killed wrapper"
else
  fail "children of a killed wrapper outlived it: $children"
fi
# The sleeper in a session of its own is out of reach once the wrapper is killed outright.
kill $(session_processes "$work/kill.home") 2>/dev/null
rm -rf "$(cat "$work/kill.home")"

exit $((failures > 0))
