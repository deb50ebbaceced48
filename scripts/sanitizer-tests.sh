#!/usr/bin/env bash
# The sanitizer stages of CI, after the plain test command: the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, the network, login, item, stage and engine
# tests under ThreadSanitizer, and a short run of every fuzz target. Any finding fails the run.
# Usage: scripts/sanitizer-tests.sh [asan] [tsan] [fuzz]   (all three when none is named)
# FUZZ_SECONDS sets the time each fuzz target runs (default 25).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(asan tsan fuzz)
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The builds here only exercise the core; the window and the benchmarks stay out.
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELGRANE_GUI=OFF -DPELGRANE_BENCH=OFF)

stamp() { echo "== $(date -u +%H:%M:%S) $*" >&2; }

run_asan() {
  local build="$here/build-asan"
  stamp "ASan+UBSan: build"
  cmake -S "$here" -B "$build" "${common[@]}" -DPELGRANE_SANITIZE=address
  cmake --build "$build" --parallel "$jobs"
  stamp "ASan+UBSan: tests"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
}

run_tsan() {
  local build="$here/build-tsan"
  stamp "TSan: build"
  cmake -S "$here" -B "$build" "${common[@]}" -DPELGRANE_SANITIZE=thread
  cmake --build "$build" --parallel "$jobs" --target net_tests item_tests stages_tests engine_tests login_tests
  stamp "TSan: tests"
  # Only the programs built here; the test properties carry TSAN_OPTIONS (suppressions,
  # halt_on_error), so a report fails its test.
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -L '^(net|item|stages|engine|login)_tests$'
}

run_fuzz() {
  local build="$here/build-fuzz"
  local seconds="${FUZZ_SECONDS:-25}"
  stamp "Fuzz: build"
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${common[@]}" -DPELGRANE_TESTS=OFF \
    -DPELGRANE_SANITIZE=address -DPELGRANE_FUZZ=ON
  cmake --build "$build" --parallel "$jobs" --target fuzz_targets
  local findings="$build/fuzz-findings"
  mkdir -p "$findings"
  local failed=0
  for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    local name; name="$(basename "$target")"
    local seeds="$here/tests/fuzz/corpus/${name#fuzz_}"
    local work="$build/fuzz-corpus/${name#fuzz_}"
    mkdir -p "$work"
    stamp "Fuzz: $name for ${seconds}s"
    # The seeds stay read-only; new inputs go to the work corpus. A crash, a leak, a
    # sanitizer report, a timeout or running out of memory ends the run with a failure. The
    # timeout leaves room for an input on which every search spends its whole work bound under
    # ASan and coverage (a regex input of 800 bytes took 60-90 s) while still catching a hang.
    if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "$target" -max_total_time="$seconds" -timeout=300 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$findings/$name-" -print_final_stats=1 "$work" "$seeds"; then
      echo "Fuzz target $name failed; the input is in $findings" >&2
      failed=1
    fi
  done
  return "$failed"
}

for stage in "${stages[@]}"; do
  case "$stage" in
    asan) run_asan ;;
    tsan) run_tsan ;;
    fuzz) run_fuzz ;;
    *) echo "unknown stage: $stage (asan, tsan or fuzz)" >&2; exit 2 ;;
  esac
done
stamp "sanitizer stages passed: ${stages[*]}"
