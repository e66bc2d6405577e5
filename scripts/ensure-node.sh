#!/usr/bin/env bash
# Makes sure the build has a Node.js that the front-end tools accept. The range
# they need is `engines.node` of package.json; a `node` on PATH inside it is used
# as it is. Otherwise (Debian 12 ships Node.js 18) the Node.js LTS pinned by
# tools/node-lts is installed from the npm registry into <build>/node with the
# system's npm, checked against the lockfile's integrity, and the Makefile and
# scripts/run-tests.sh put <build>/node/node_modules/.bin first on PATH.
# Usage: scripts/ensure-node.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
dir="$build/node"
bin="$dir/node_modules/.bin"

# "20.19.0" from "v20.19.0"; empty when the program cannot be run.
version_of() { "$1" --version 2>/dev/null | sed -n 's/^v\([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' | head -n1; }

# Whether version $1 lies in range $2, a list of "^X.Y.Z" and ">=X.Y.Z" joined by "||".
in_range() {
  local version="$1" range="$2" part op want v w i
  IFS=. read -r -a v <<<"$version"
  IFS='|' read -r -a parts <<<"${range//||/|}"
  for part in "${parts[@]}"; do
    part="${part// /}"
    case "$part" in
      '^'*) op='^'; want="${part#^}" ;;
      '>='*) op='>='; want="${part#>=}" ;;
      '') continue ;;
      *) echo "ensure-node: unsupported range \"$part\" in package.json engines.node" >&2; return 2 ;;
    esac
    IFS=. read -r -a w <<<"$want"
    [ "$op" = '^' ] && [ "${v[0]}" != "${w[0]}" ] && continue
    for i in 0 1 2; do
      if ((10#${v[i]:-0} > 10#${w[i]:-0})); then return 0; fi
      if ((10#${v[i]:-0} < 10#${w[i]:-0})); then continue 2; fi
    done
    return 0
  done
  return 1
}

range=$(sed -n '/"engines"/,/}/s/^ *"node": *"\([^"]*\)".*/\1/p' package.json)
[ -n "$range" ] || { echo "ensure-node: package.json names no engines.node" >&2; exit 2; }

for candidate in "$bin/node" "$(command -v node || true)"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] || continue
  found=$(version_of "$candidate")
  if [ -n "$found" ] && in_range "$found" "$range"; then exit 0; fi
done

if [ "$(uname -m)" != x86_64 ]; then
  echo "ensure-node: Node.js ${found:-(none)} is outside \"$range\" and no Node.js is pinned for $(uname -m); install one in that range." >&2
  exit 1
fi
echo "ensure-node: Node.js ${found:-(none)} is outside \"$range\"; installing the pinned LTS into $dir"
rm -rf "$dir"
mkdir -p "$dir"
cp tools/node-lts/package.json tools/node-lts/package-lock.json "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --no-update-notifier)
installed=$(version_of "$bin/node")
if [ -z "$installed" ] || ! in_range "$installed" "$range"; then
  echo "ensure-node: the pinned Node.js (${installed:-does not run}) is outside \"$range\"" >&2
  exit 1
fi
echo "ensure-node: using Node.js $installed from $bin"
