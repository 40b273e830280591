#!/usr/bin/env bash
# Installs what is missing, builds the program and passes every test: once
# as shipped, once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests build
(cd build && ctest --output-on-failure)

scripts/setup.sh --tests --sanitize build-sanitize
(cd build-sanitize && ctest --output-on-failure)
