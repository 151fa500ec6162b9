#!/usr/bin/env bash
# Builds the fuzz target fuzz/fuzz_text.cpp for libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) into build-fuzz/, from the
# same CMake files as the editor, and runs it for SECONDS (default 300) over
# the seeds of fuzz/corpus and encoded files of the system. Run by hand; the
# test suite runs the same target with a plain driver for a few seconds
# (the test fuzz_text). Findings go to build-fuzz/findings.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
out="$repo/build-fuzz"

"$repo/scripts/setup.sh" --packages-only
. "$repo/scripts/packages.sh"
install_missing clang libclang-rt-14-dev

cmake -S "$repo" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEDIT_LIBFUZZER=ON
cmake --build "$out" -j"$(nproc)" --target fuzz_text

# The seeds, and encoded text for the codec round trip: the pick (5), a
# byte choosing the encoding, the start of a file (the encoded files the
# tests read too).
rm -rf "$out/corpus"
mkdir -p "$out/corpus" "$out/findings"
cp "$repo"/fuzz/corpus/* "$out/corpus/"
n=0
for f in /usr/lib/python3.11/test/cjkencodings/*[^8].txt /usr/share/vim/vim90/tutor/tutor.?? /usr/share/vim/vim90/tutor/tutor.??.[^u]*; do
  [ -f "$f" ] || continue
  { printf '\x05'; printf "\\x$(printf %02x $n)"; head -c 1500 "$f"; } > "$out/corpus/seed-codec-$n"
  n=$((n + 1))
done

export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
[ "${FUZZ_ONLY_BUILD:-}" ] && exit 0
"$out/fuzz/fuzz_text" -max_total_time="$seconds" -artifact_prefix="$out/findings/" -print_final_stats=1 \
  "$out/corpus" 2>&1 | tail -20
