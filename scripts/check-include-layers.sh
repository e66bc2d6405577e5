#!/usr/bin/env bash
# Fails when a native source includes a layer above its own. The layers, bottom
# to top:
#   0  common                      the runtime and primitives every module uses
#   1  the subsystems              storage, workspace_db, files, ollama, ...
#   2  lib                         dispatcher, command table, start-up, families
#   3  shell, headless, main.cpp   the two programs
# A file may include its own layer and the ones below it. Tests and benchmarks
# (*_test.cpp, *_bench.cpp) drive the assembled program and may include any
# layer. Only the shell includes GTK or WebKitGTK.
#
# Usage: check-include-layers.sh [SOURCE_ROOT]   (default: src beside this script)
set -euo pipefail
root="${1:-$(dirname "$0")/../src}"

layer_of() {
  case "$1" in
    common) echo 0 ;;
    lib) echo 2 ;;
    shell | headless | main.cpp) echo 3 ;;
    *) echo 1 ;;
  esac
}

violations=0
while IFS= read -r -d '' file; do
  rel="${file#"$root"/}"
  case "$rel" in *_test.cpp | *_bench.cpp) continue ;; esac
  own_folder="${rel%%/*}"
  own_layer=$(layer_of "$own_folder")
  while IFS=: read -r line target; do
    target_folder="${target%%/*}"
    [ -d "$root/$target_folder" ] || continue  # a system or third-party header
    target_layer=$(layer_of "$target_folder")
    if ((target_layer > own_layer)); then
      echo "$rel:$line: includes \"$target\", a layer above $own_folder" >&2
      violations=$((violations + 1))
    fi
  done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"" "$file" |
           sed -E "s/^([0-9]+):[^\"]*\"([^\"]+)\".*/\1:\2/" || true)
  if [ "$own_folder" != shell ] && grep -nqE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(gtk|gdk|webkit2|JavaScriptCore)/' "$file"; then
    echo "$rel: includes GTK or WebKitGTK outside the shell" >&2
    violations=$((violations + 1))
  fi
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if ((violations)); then
  echo "include layers: $violations include(s) point up" >&2
  exit 1
fi
echo "include layers: every include points down"
