#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seeds
# (fuzz/corpus/<target>/) for a bounded time. Any crash, sanitizer report or
# mismatch fails the run; the input that caused it is kept in
# <build>/artifacts/fuzz/<target>/.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
#
# SCRIVLET_FUZZ_BUILD_DIR picks the build folder (default build-fuzz). New inputs the
# fuzzer finds go to a scratch folder, so the committed seeds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all_targets=(encrypted_file_fuzz zeks_reader_fuzz key_derivation_fuzz ini_file_fuzz text_file_form_fuzz code_page_fuzz text_detection_fuzz piece_table_fuzz)
targets=("${@:-${all_targets[@]}}")
build_dir=${SCRIVLET_FUZZ_BUILD_DIR:-build-fuzz}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSCRIVLET_BUILD_FUZZ=ON -DSCRIVLET_BUILD_TESTS=OFF -DSCRIVLET_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

# Code texts are read up to 13000 characters: longer inputs reach the cut.
max_length() {
  case "$1" in
    key_derivation_fuzz) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  artifacts="$build_dir/artifacts/fuzz/$target"
  mkdir -p "$artifacts" "$scratch/$target"
  log="$artifacts/run.log"
  echo "== $target: ${seconds} s"
  if "$build_dir/fuzz/$target" "$scratch/$target" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -max_len="$(max_length "$target")" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  else
    echo "!! $target failed; its log:"
    tail -n 60 "$log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
