#!/usr/bin/env bash
# Builds Scrivlet with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $SCRIVLET_SANITIZE_BUILD_DIR) and runs the unit and widget tests
# there. Any sanitizer report fails its test; the journey in a real X server and
# the Debian package are left to the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${SCRIVLET_SANITIZE_BUILD_DIR:-build-sanitize}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIVLET_SANITIZE=ON \
  -DSCRIVLET_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$build_dir" -j2

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
# The 50 MB open's test measures how long the window goes without answering, which
# says something of the optimised program only: instrumented code runs several
# times slower.
ctest --test-dir "$build_dir" --output-on-failure -j2 \
  -E '^(JourneyInRealWindow|PackageHoldsProgramsAndDesktopFiles|TextSlices\.FiftyMegabytesOpenWithTheWindowAnsweringAndTheProgressOnlyGrowing)$'
