#!/usr/bin/env bash
# Fails when the end-to-end tests run a command that scripts/bootstrap does
# not install: on a fresh machine such a test fails for a reason of the
# machine, not of the program. The commands are those the tests hand to a
# shell (the first word of a command string, and each after "|" or "&&"),
# and the programs they start by name (QProcess); a command of an essential
# package (coreutils, grep, sed, ...) is always there.
# Usage: e2e_commands.sh SOURCE_DIR
set -euo pipefail
src=$1

fail() { echo "e2e_commands: $*" >&2; exit 1; }

packages=$(sed -n '/^packages=(/,/^)/p' "$src/scripts/bootstrap" | sed '1d;$d' | tr -s ' ' '\n' |
  sed '/^$/d')
[[ -n $packages ]] || fail "no package list in scripts/bootstrap"

sources=("$src"/tests/e2e/*.cpp "$src"/tests/support/*.h)
commands=$({
  grep -ohE '(Shell|system|start|launch)\(+(std::string\()?"[a-z][a-z0-9.-]*' "${sources[@]}" |
    sed -E 's/.*"//'
  grep -ohE '"[^"]*"' "${sources[@]}" | grep -oE '(\| |&& )[a-z][a-z0-9.-]*' | sed -E 's/^(\| |&& )//'
  grep -ohE 'QStringLiteral\("[a-z][a-z0-9.-]*"\), ' "${sources[@]}" | sed -E 's/.*\("([^"]*)".*/\1/'
} | sort -u)
[[ -n $commands ]] || fail "found no commands in the end-to-end tests"

# The package that holds `command`: empty for a shell builtin or keyword,
# "?" for a command that is not here or that no package holds.
package_of() {
  local path
  case $(type -t "$1") in
    builtin | keyword) return 0 ;;
    file) path=$(type -P "$1") ;;
    *) echo "?" && return 0 ;;
  esac
  for p in "$path" "/bin/$1" "/usr/bin/$1" "/sbin/$1" "/usr/sbin/$1"; do
    dpkg-query -S "$p" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  echo "?"
}

checked=0
while read -r command; do
  pkg=$(package_of "$command")
  [[ -n $pkg ]] || continue
  [[ $pkg != "?" ]] || fail "the end-to-end tests run $command, which no installed package holds"
  [[ $(dpkg-query -W -f='${Essential}' "$pkg" 2>/dev/null) != yes ]] || continue
  # A package name that names a version (imagemagick-6.q16) counts as the
  # one bootstrap asks for without it.
  grep -qxF "$pkg" <<<"$packages" || grep -qxF "${pkg%%-[0-9]*}" <<<"$packages" ||
    fail "the end-to-end tests run $command (package $pkg), which scripts/bootstrap does not install"
  checked=$((checked + 1))
done <<<"$commands"
echo "e2e_commands: $checked commands, all installed by bootstrap"
