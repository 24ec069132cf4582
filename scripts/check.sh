#!/usr/bin/env bash
# The release checks besides the sanitizer tests: line and branch coverage
# of src/ (gcovr), the whole suite under valgrind memcheck, clang-tidy and
# cppcheck on src/, and the layout of the sources against .clang-format.
# Usage: scripts/check.sh [coverage|valgrind|tidy|cppcheck|format]...
#
# Each stage keeps its whole output in build/check/<stage>.log and prints a
# line for itself; a failed stage also prints the part of its log that
# explains the failure (the compiler's errors, the failed tests with their
# output, valgrind's report among it, clang-tidy's findings, gcovr's
# figures).  Every stage runs; the status is 1 when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --checks
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(coverage valgrind tidy cppcheck format)
logs=build/check
mkdir -p "$logs"

coverage() {
  find build/coverage -name '*.gcda' -delete 2>/dev/null || true
  cmake --workflow --preset coverage || return 1
  gcovr -r . --filter 'src/' --object-directory build/coverage \
        --exclude-directories 'build/coverage/CMakeFiles' \
        --exclude-throw-branches --exclude-unreachable-branches \
        --print-summary --txt build/coverage/coverage.txt \
        --fail-under-line "${TOVAK_MIN_LINES:-95}" --fail-under-branch "${TOVAK_MIN_BRANCHES:-85}"
}

valgrind_stage() {
  cmake --workflow --preset valgrind
}

# clang-tidy prints its findings on standard output and its notes ("N
# warnings generated", suppressed counts) on standard error: both go to
# the log.
tidy() {
  cmake --preset dev || return 1
  find src -name '*.cpp' -o -name '*.c' | sort |
    xargs -P 2 -n 4 clang-tidy -p build/dev --quiet --warnings-as-errors='*'
}

# The layout of every C and C++ file that git tracks, against .clang-format:
# the files that formatting would change, with the changes.
format() {
  git ls-files '*.c' '*.cpp' '*.h' '*.hpp' | xargs clang-format --dry-run --Werror
}

cppcheck_stage() {
  cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem -I src/include -I src/corelib src/corelib src/datetime || return 1
  if compgen -G 'src/runcmd/*.c' >/dev/null; then
    cppcheck --quiet --error-exitcode=1 --std=c11 --enable=warning,performance,portability \
      --suppress=missingIncludeSystem src/runcmd
  fi
}

# explain LOG: the part of a failed stage's log that tells why.
explain() {
  local log=$1 shown=0
  # A build that stopped: ninja's failed commands with the compiler's errors.
  if grep -q '^FAILED: ' "$log"; then
    awk '/^FAILED: /{p=1} /^ninja: build stopped/{p=0} p' "$log" | head -n 150
    shown=1
  fi
  # Failed tests: each one's result line and its output (valgrind's report
  # is part of it), then ctest's list of them.
  if grep -q 'tests FAILED:' "$log"; then
    awk '/^ *[0-9]+\/[0-9]+ Test +#/{p = ($0 ~ /\*\*\*|Failed|Timeout|Exception/)} /^ +Start +[0-9]+: /{next} p' "$log" | head -n 400
    sed -n '/tests FAILED:/,$p' "$log" | head -n 60
    shown=1
  fi
  # clang-tidy's findings: each with its source line and caret.
  if grep -qE '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" && [ $shown -eq 0 ]; then
    awk '/^[^ ]+:[0-9]+:[0-9]+: (warning|error): /{p=1} /^[^ ]+:[0-9]+:[0-9]+: note: /{p=1}
         /warnings? generated\.$|^Suppressed |^Use -header-filter|^[0-9]+ warnings? treated as errors?/{p=0} p' "$log" |
      head -n 200
    shown=1
  fi
  # gcovr's figures against the floors.
  if grep -q 'GCOVR failed\|^lines:\|^branches:' "$log"; then
    grep -E '^(lines|branches|functions):|GCOVR failed|ERROR' "$log" | head -n 20
    shown=1
  fi
  [ $shown -eq 1 ] || tail -n 60 "$log"
}

status=0
for s in "${stages[@]}"; do
  case $s in
    coverage) run=coverage ;;
    valgrind) run=valgrind_stage ;;
    tidy) run=tidy ;;
    cppcheck) run=cppcheck_stage ;;
    format) run=format ;;
    *) echo "unknown stage $s"; exit 2 ;;
  esac
  log=$logs/$s.log
  echo "== $s (log: $log)"
  # (Inside the condition errexit is off: each stage returns its failures.)
  if "$run" >"$log" 2>&1; then
    [ "$s" != coverage ] || grep -E '^(lines|branches):' "$log" || true
    echo "$s: passed"
  else
    echo "$s: FAILED; what explains it (the whole output is in $log):"
    explain "$log"
    status=1
  fi
done
exit $status
