#!/usr/bin/env bash
# Fails when the manual page of a program leaves out an option that the
# program's --help lists, or names another program; when a usage line of
# --help is not in the page's SYNOPSIS (help2man takes a second usage line
# only in the form "  or:  PROGRAM ..."); or when a file under ~ that --help
# names is missing from the page's FILES.
# Usage: man_matches_help.sh PROGRAM PAGE
set -euo pipefail
program=$1 page=$2
name=$(basename "$program")

fail() { echo "man_matches_help: $name: $*" >&2; exit 1; }

help=$("$program" --help) || fail "--help failed"
[[ -s $page ]] || fail "no page at $page"
# The page's text as a reader sees it: groff's escaped hyphens and font
# changes undone.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,\/]//g' -e 's/\\(aq/'"'"'/g' "$page")

grep -qE "^\.TH \"?${name^^}\"? +\"?1\"?" <<<"$text" || fail "the page is not ${name}(1)"
grep -q "^$name - " <<<"$text" || fail "the NAME line does not name $name"

options=$(grep -oE '(^|[][ ,(|])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" |
  sed -E 's/^[][ ,(|]//' | sort -u)
[[ -n $options ]] || fail "--help lists no options"
missing=()
while read -r opt; do
  grep -qE -- "(^|[^A-Za-z0-9-])${opt}([^A-Za-z0-9-]|$)" <<<"$text" || missing+=("$opt")
done <<<"$options"
((${#missing[@]} == 0)) || fail "options in --help but not in the page: ${missing[*]}"

# The page's text from one section heading to the next, without blanks.
section() {
  awk -v want="$1" '/^\.SH /{on = ($0 ~ "^\\.SH \"?" want "\"?$"); next} on' <<<"$text" |
    sed -e '/^\.br$/d' -e 's/^\.[A-Z][A-Z]* //' | tr -d ' \n'
}
synopsis=$(section SYNOPSIS)
while read -r usage; do
  [[ -n $usage ]] || continue
  grep -qF -- "${usage// /}" <<<"$synopsis" || fail "usage not in SYNOPSIS: $usage"
done < <(sed -nE -e '1s/^Usage: +//p' -e '2,/^$/s/^ +(or: +)?//p' <<<"$help")

files=$(section FILES)
while read -r path; do
  [[ -n $path ]] || continue
  grep -qF -- "$path" <<<"$files" || fail "FILES leaves out $path, which --help names"
done < <(grep -oE '~/[^ ,;"]*[^ ,;".]' <<<"$help" | sort -u)
echo "$name: $(wc -l <<<"$options") options, all in the page"
