#!/usr/bin/env bash
# Builds the editor and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc) into build-sanitize/ and runs the whole
# test suite there. Any report ends the program it comes from and fails the
# script, which lists every report at the end. Not part of the normal test
# run (it takes a while): run by hand.
# Arguments go to ctest (e.g. -R run); JOBS sets the parallel jobs.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$repo/build-sanitize"
jobs="${JOBS:-$(nproc)}"

# The packages of an ordinary build (setup.sh) are enough: gcc brings both
# sanitizers' run-time libraries.
"$repo/scripts/setup.sh" --packages-only

flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$repo" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
cmake --build "$out" -j"$jobs"

# Leaks are not looked for: Qt, fontconfig and the GL drivers keep memory on
# purpose until the process ends. AddressSanitizer writes its reports to
# files, so that one from a program that a test starts (the editor itself)
# is not lost with that program's output; UndefinedBehaviorSanitizer writes
# to standard error only, which ctest keeps in its log.
reports="$out/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
(cd "$out" && ctest --output-on-failure -j"$jobs" "$@") || status=$?
found=0
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  echo "== $report"
  cat "$report"
  found=1
done
if grep -n -A30 'runtime error:' "$out/Testing/Temporary/LastTest.log"; then
  found=1
fi
if [ "$found" = 1 ]; then
  echo "sanitize.sh: sanitizer reports above" >&2
  exit 1
fi
exit "$status"
