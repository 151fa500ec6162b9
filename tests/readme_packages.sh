#!/usr/bin/env bash
# The README's "Building by hand" installs the same Debian packages as
# scripts/setup.sh: prints the packages that one of them lacks and fails
# when there are any.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The words of setup.sh's packages=( ... ), comments left out.
setup=$(sed -n '/^packages=(/,/^)/p' "$repo/scripts/setup.sh" | sed -e 's/#.*//' -e 's/packages=(//' -e 's/)//' \
  | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)
# The words after "apt-get install" in the section, up to the end of the
# command (a line that does not end in a backslash).
readme=$(awk '/^## Building by hand/ { section = 1; next } /^## / { section = 0 }
  section && /apt-get install/ { command = 1; sub(/.*apt-get install/, "") }
  section && command { line = $0; more = sub(/\\[ \t]*$/, "", line); print line; if (!more) command = 0 }' \
  "$repo/README.md" | tr -s ' \t' '\n\n' | sed -e '/^$/d' -e '/^-/d' | sort -u)

[ -n "$setup" ] || { echo "no packages found in scripts/setup.sh" >&2; exit 1; }
[ -n "$readme" ] || { echo "no apt-get install under \"Building by hand\" in README.md" >&2; exit 1; }
status=0
only_setup=$(comm -23 <(echo "$setup") <(echo "$readme"))
only_readme=$(comm -13 <(echo "$setup") <(echo "$readme"))
if [ -n "$only_setup" ]; then
  echo "README.md lacks:" $only_setup
  status=1
fi
if [ -n "$only_readme" ]; then
  echo "scripts/setup.sh lacks:" $only_readme
  status=1
fi
exit "$status"
