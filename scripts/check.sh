#!/usr/bin/env bash
# The release checks besides the sanitizer tests: line and branch coverage
# of src/ (gcovr), the whole suite under valgrind memcheck, clang-tidy and
# cppcheck on src/.  Usage: scripts/check.sh [coverage|valgrind|tidy|cppcheck]...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --checks
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(coverage valgrind tidy cppcheck)

coverage() {
  find build/coverage -name '*.gcda' -delete 2>/dev/null || true
  cmake --workflow --preset coverage >/dev/null
  gcovr -r . --filter 'src/' --object-directory build/coverage \
        --exclude-directories 'build/coverage/CMakeFiles' \
        --exclude-throw-branches --exclude-unreachable-branches \
        --print-summary --txt build/coverage/coverage.txt \
        --fail-under-line "${TOVAK_MIN_LINES:-95}" --fail-under-branch "${TOVAK_MIN_BRANCHES:-85}"
}

valgrind_stage() {
  cmake --workflow --preset valgrind | tail -n 3
}

tidy() {
  cmake --preset dev >/dev/null
  find src -name '*.cpp' -o -name '*.c' | sort |
    xargs -P 2 -n 4 clang-tidy -p build/dev --quiet --warnings-as-errors='*' 2>/dev/null
  echo "clang-tidy: clean"
}

cppcheck_stage() {
  cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem -I src/include -I src/corelib src/corelib src/datetime
  if compgen -G 'src/runcmd/*.c' >/dev/null; then
    cppcheck --quiet --error-exitcode=1 --std=c11 --enable=warning,performance,portability \
      --suppress=missingIncludeSystem src/runcmd
  fi
  echo "cppcheck: clean"
}

for s in "${stages[@]}"; do
  echo "== $s"
  case $s in
    coverage) coverage ;;
    valgrind) valgrind_stage ;;
    tidy) tidy ;;
    cppcheck) cppcheck_stage ;;
    *) echo "unknown stage $s"; exit 2 ;;
  esac
done
