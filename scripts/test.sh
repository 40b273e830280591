#!/usr/bin/env bash
# Installs what is missing, builds the program and passes every test: once
# as shipped, once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests build
(cd build && ctest --output-on-failure)

scripts/setup.sh --tests --sanitize build-sanitize
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ctest --output-on-failure)
