#!/usr/bin/env bash
# Builds the library and the demo, then runs the demo on ./demo-db.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset demo >/dev/null
exec build/demo/examples/tovak-demo "$@"
