#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs it there: an overrun, a use after free or undefined behaviour
# fails the test that caused it. Only the test programs and what they run are built
# (no benchmark, no demo tool).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# MOULD_JOBS caps build and test parallelism on a machine shared with other builds.
jobs="${MOULD_JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DMOULD_SANITIZE=ON \
      -DMOULD_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs" --target testprograms
# Objects made once for the whole run (the design frees nothing at exit) are not
# faults; glog's own crash handler is what the log test checks, so ASan leaves
# SIGSEGV to it. A small quarantine keeps the memory bounds that tests check
# meaningful (freed blocks are still poisoned while they wait in it).
export ASAN_OPTIONS=detect_leaks=0:handle_segv=0:halt_on_error=1:strict_string_checks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-asan
ctest --output-on-failure -j"$jobs"
