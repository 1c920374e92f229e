#!/usr/bin/env bash
# Started by WebKitWebDriver in place of the app: runs it and records how it ended.
"$VELMORAN_APP" "$@"
echo $? > "$VELMORAN_EXIT_FILE"
