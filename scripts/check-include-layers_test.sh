#!/usr/bin/env bash
# The include-layer check against small planted trees: each upward include and a
# GTK include outside the shell is reported; downward includes, includes of the
# own layer, system headers and tests reaching up pass.
set -uo pipefail
check="$(dirname "$0")/check-include-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

plant() {  # plant FILE LINE...
  local file="$tree/$1"; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
expect() {  # expect NAME WANTED_STATUS WANTED_TEXT
  local output status
  output=$("$check" "$tree" 2>&1); status=$?
  if [ "$status" -ne "$2" ] || ! grep -qF -- "$3" <<<"$output"; then
    echo "FAIL $1: status $status, output:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
  rm -rf "${tree:?}"/*
}

plant common/app.h '#include <map>' '#include "common/json.h"'
plant storage/paths.h '#include "common/app.h"' '#include "files/blob_store.h"'
plant files/blob_store.h '#include "common/json.h"'
plant lib/dispatcher.h '#include "storage/paths.h"'
plant lib/sync_crypto/sync_crypto.h '#include "lib/dispatcher.h"'
plant shell/run.cpp '#include "lib/dispatcher.h"' '#include <gtk/gtk.h>'
plant headless/headless_main.cpp '#include "lib/dispatcher.h"'
plant storage/paths_test.cpp '#include "lib/dispatcher.h"'
plant common/json.h '#include <string>'
expect "downward includes pass" 0 "every include points down"

plant common/app.h '#include "lib/dispatcher.h"'
plant lib/dispatcher.h ''
expect "common including lib fails" 1 'common/app.h:1: includes "lib/dispatcher.h", a layer above common'

plant storage/paths.h '#include <string>' '' '#include "shell/run.h"'
plant shell/run.h ''
expect "subsystem including the shell fails" 1 'storage/paths.h:3: includes "shell/run.h", a layer above storage'

plant ollama/ollama_commands.h '#include "lib/platform/platform_probe_commands.h"'
plant lib/platform/platform_probe_commands.h ''
expect "subsystem including a lib family fails" 1 'a layer above ollama'

plant lib/startup.cpp '#  include "headless/host.h"'
plant headless/host.h ''
expect "lib including the headless runner fails" 1 'lib/startup.cpp:1: includes "headless/host.h"'

plant storage/folder_picker.cpp '#include <gtk/gtk.h>'
expect "GTK outside the shell fails" 1 "storage/folder_picker.cpp: includes GTK or WebKitGTK outside the shell"

exit $((failures > 0))
