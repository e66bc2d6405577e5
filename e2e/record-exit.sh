#!/bin/sh
# Runs the app as a child and writes its exit status to $TAVORIN_EXIT_FILE, so a
# test driving the window through WebKitWebDriver can read how the process ended.
"$TAVORIN_APP" "$@"
status=$?
# Written aside and renamed: a test that sees the file must see its status, not
# the empty file the shell creates before it writes.
echo "$status" > "$TAVORIN_EXIT_FILE.part" && mv "$TAVORIN_EXIT_FILE.part" "$TAVORIN_EXIT_FILE"
exit "$status"
