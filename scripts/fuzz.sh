#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer) and runs every target for a
# bounded time from its checked-in seed corpus.  Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
status=0
for target in build/fuzz/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  work=build/fuzz/corpus-work/$name
  mkdir -p "$work"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=$work
  echo "fuzz $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$work/" \
       "$work" "$seeds" >"$work/log" 2>&1; then
    echo "fuzz $name: FINDING"; tail -40 "$work/log"; status=1
  fi
done
exit $status
