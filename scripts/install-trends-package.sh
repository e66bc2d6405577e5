#!/usr/bin/env bash
# Installs the Google Trends package into the app's own Python environment when
# that environment does not have it yet, through the app's own command (the
# same one the Trends tab's "Download dependency" runs). Without a reachable
# package index the install fails: its sentence is printed and the run goes
# on, and the Trends tab offers the install later.
# Usage: scripts/install-trends-package.sh [build dir]
set -uo pipefail
build="${1:-build}"
headless="$build/tavorin-headless"

ask() { printf '{"cmd":"%s","args":{}}\n' "$1" | "$headless" 2>/dev/null | head -n 1; }
field() { python3 -c 'import json, sys
try:
    reply = json.loads(sys.stdin.read())
except ValueError:
    reply = {}
print(reply.get("value", {}).get("message", "") if reply.get("ok") else reply.get("error", "no answer"))'; }

status=$(ask get_google_search_trends_dependency_status)
case "$status" in *'"available":true'*) exit 0 ;; esac
echo "Google Trends: installing its Python package (this may take a while)..."
reply=$(ask install_google_search_trends_dependencies)
echo "Google Trends: $(printf '%s' "$reply" | field)"
exit 0
