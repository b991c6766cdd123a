#!/usr/bin/env bash
# Fails when HACKING.md's build recipe needs a program that scripts/bootstrap
# does not install: a compiler launcher it exports (a launcher that is not
# there makes configuring fail), or a command a recipe line starts with.
# Usage: hacking_recipe.sh SOURCE_DIR
set -euo pipefail
src=$1

fail() { echo "hacking_recipe: $*" >&2; exit 1; }

# The packages bootstrap installs, one a line.
packages=$(sed -n '/^packages=(/,/^)/p' "$src/scripts/bootstrap" | sed '1d;$d' | tr -s ' ' '\n' |
  sed '/^$/d')
[[ -n $packages ]] || fail "no package list in scripts/bootstrap"

# The package that gives a command, where its name differs.
package_of() {
  case $1 in
    ninja) echo ninja-build ;;
    ctest | cpack) echo cmake ;;
    *) echo "$1" ;;
  esac
}

# The lines of the sh blocks.
recipe=$(awk '/^```sh$/ {on = 1; next} /^```$/ {on = 0} on' "$src/HACKING.md")
[[ -n $recipe ]] || fail "HACKING.md has no sh blocks"

needed=$(grep -oE 'COMPILER_LAUNCHER=[^ ]+' <<<"$recipe" | cut -d= -f2 | sort -u)
needed+=$'\n'$(grep -oE '^(cmake|ctest|ninja|ccache|clang-format)\b' <<<"$recipe" | sort -u)
while read -r command; do
  [[ -n $command ]] || continue
  grep -qxF "$(package_of "$command")" <<<"$packages" ||
    fail "HACKING.md runs $command, which scripts/bootstrap does not install"
done <<<"$needed"
echo "hacking_recipe: $(sort -u <<<"$needed" | sed '/^$/d' | tr '\n' ' ')all installed by bootstrap"
