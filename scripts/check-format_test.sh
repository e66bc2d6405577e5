#!/usr/bin/env bash
# The format check against a small planted tree: a formatted file passes, and a
# badly indented one fails with its name.
set -uo pipefail
check="$(dirname "$0")/check-format.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

expect() {  # expect NAME WANTED_STATUS WANTED_TEXT
  local output status
  output=$("$check" "$tree" 2>&1); status=$?
  if [ "$status" -ne "$2" ] || ! grep -qF -- "$3" <<<"$output"; then
    echo "FAIL $1: status $status, output:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

printf 'int add(int a, int b) { return a + b; }\n' >"$tree/good.cpp"
expect "a formatted file passes" 0 "every native source is formatted"

printf 'int add(int a,int b){\nreturn a+b;}\n' >"$tree/bad.h"
expect "a badly formatted file fails" 1 "bad.h: not formatted"

exit $((failures > 0))
