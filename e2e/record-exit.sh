#!/bin/sh
# Runs the app as a child and writes its exit status to $TAVORIN_EXIT_FILE, so a
# test driving the window through WebKitWebDriver can read how the process ended.
"$TAVORIN_APP" "$@"
status=$?
echo "$status" > "$TAVORIN_EXIT_FILE"
exit "$status"
