#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (dev workflow preset).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset dev
