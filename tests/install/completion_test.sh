#!/usr/bin/env bash
# Asks the bash completions of zelt and zeltsfx for a few prefixes, as bash would with COMP_WORDS
# set, in a directory holding an archive, a self-extracting archive, a directory and a plain file.
# Usage: completion_test.sh COMPLETION_DIR
set -uo pipefail
source "$1/zelt"
source "$1/zeltsfx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir docs
touch backup.zel setup.exe notes.txt

failures=0
# expect "WORD|WORD|...|CURRENT" "REPLY REPLY ..."
expect() {
  IFS='|' read -ra COMP_WORDS <<<"$1"
  [[ $1 == *'|' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  "_${COMP_WORDS[0]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  if [[ $got != "$2" ]]; then
    echo "FAIL: [$1] gave [$got], expected [$2]"
    failures=$((failures + 1))
  fi
}

expect 'zelt|x' 'x'
expect 'zelt|t' 't'
expect 'zelt|r' 'r'
expect 'zelt|-ml4|l' 'l'
expect 'zelt|-m' '-m0 -ml -mr'
expect 'zelt|a|--v' '--version'
expect 'zelt|a|' 'backup.zel docs setup.exe'
expect 'zelt|x|b' 'backup.zel'
expect 'zelt|-a|x|s' 'setup.exe'
expect 'zelt|a|backup.zel|n' 'notes.txt'
expect 'zelt|a|backup.zel|-xnotes.txt|' 'backup.zel docs notes.txt setup.exe'
expect 'zelt|q' ''
expect 'zeltsfx|' 'x'
expect 'zeltsfx|x' 'x'
expect 'zeltsfx|y' ''
expect 'zeltsfx|x|' ''
# Every letter is offered with its word when nothing is typed yet.
IFS='|' read -ra COMP_WORDS <<<'zelt|'
COMP_WORDS+=("")
COMP_CWORD=1
_zelt
[[ ${#COMPREPLY[@]} == 9 && ${COMPREPLY[0]} == 'a - spakowanie plików' ]] ||
  { echo "FAIL: the command letters: ${COMPREPLY[*]}"; failures=$((failures + 1)); }

((failures == 0)) && echo "completion answers as expected"
exit $((failures != 0))
