#!/usr/bin/env bash
# After a suite's ctest run in BUILD_DIR: prints each row that skipped, with
# the reason the row gave, and fails when a row skipped for want of a
# package ("needs package NAME"), which the setup script must install. Rows
# that need another host or another build say so, and only count.
set -euo pipefail
build=${1:?usage: skipped-rows.sh BUILD_DIR}
log="$build/Testing/Temporary/LastTest.log"
[[ -f $log ]] || { echo "no test log in $build" >&2; exit 1; }
# In the log, each row's output follows "N/M Testing: NAME"; GoogleTest
# writes "FILE:LINE: Skipped" and then the row's reason on the next line.
skipped=$(awk '
  /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); row = $0; next }
  reason_next { print row ": " $0; reason_next = 0; next }
  /: Skipped$/ { reason_next = 1 }
' "$log" | sort -u)
if [[ -z $skipped ]]; then
  echo "Skipped rows in $build: none"
  exit 0
fi
echo "Skipped rows in $build ($(wc -l <<<"$skipped")):"
sed 's/^/  /' <<<"$skipped"
missing=$(grep -F 'needs package' <<<"$skipped" || true)
if [[ -n $missing ]]; then
  echo "Rows skipped for want of a package, which the setup script must install:" >&2
  sed 's/^/  /' <<<"$missing" >&2
  exit 1
fi
