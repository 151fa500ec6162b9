#!/usr/bin/env bash
# Builds the libFuzzer target (clang, AddressSanitizer) over the text
# transforms and the highlighter, and runs it for SECONDS (default 300).
# Not part of the tests: run by hand. Findings go to build-fuzz/findings.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
out="$repo/build-fuzz"
mkdir -p "$out/corpus" "$out/findings"

. "$repo/scripts/packages.sh"
install_missing clang libclang-rt-14-dev qtbase5-dev pkg-config libmd4c-dev libmd4c-html0-dev

moc="$(pkg-config --variable=host_bins Qt5Core)/moc"
"$moc" "$repo/src/highlighter.h" -o "$out/moc_highlighter.cpp"
sources=(edittext indentation htmltags htmlexport markdownpreview outputpane textfile highlighter commandtemplate)
files=()
for s in "${sources[@]}"; do files+=("$repo/src/$s.cpp"); done
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I"$repo/src" \
  $(pkg-config --cflags Qt5Gui md4c-html) "$repo/fuzz/fuzz_text.cpp" "${files[@]}" "$out/moc_highlighter.cpp" \
  $(pkg-config --libs Qt5Gui md4c-html) -o "$out/fuzz_text"

# Seeds: a few lines of C++, HTML and compiler output.
printf '\x00int main() {\n  // x\n  return 0; }\n' > "$out/corpus/seed-c"
printf '\x01<p>a <a href=x>b</a><br><img src=p.png></p>\n' > "$out/corpus/seed-html"
printf '\x03a.cpp:3:5: error: x\n' > "$out/corpus/seed-gcc"
printf '\x07/* a\n b */ "s" // c\nclass Q { void f(); };\n' > "$out/corpus/seed-hl"
printf '\x06Prix\xc2\xa0: 10\xe2\x80\xa8\xe2\x80\xa9\xef\xb7\x90\r\n' > "$out/corpus/seed-widget"
# Encoded text for the codec round trip: the pick, a byte choosing the
# encoding, the start of a file (the encoded files the tests read too).
n=0
for f in /usr/lib/python3.11/test/cjkencodings/*[^8].txt /usr/share/vim/vim90/tutor/tutor.?? /usr/share/vim/vim90/tutor/tutor.??.[^u]*; do
  [ -f "$f" ] || continue
  { printf '\x05'; printf "\\x$(printf %02x $n)"; head -c 1500 "$f"; } > "$out/corpus/seed-codec-$n"
  n=$((n + 1))
done

export ASAN_OPTIONS=detect_leaks=0
[ "${FUZZ_ONLY_BUILD:-}" ] && exit 0
"$out/fuzz_text" -max_total_time="$seconds" -artifact_prefix="$out/findings/" -print_final_stats=1 \
  "$out/corpus" 2>&1 | tail -20
