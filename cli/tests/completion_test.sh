#!/usr/bin/env bash
# The generated completion as a shell uses it: bash through COMP_WORDS and
# the function that `complete` registered, zsh with its completion builtins
# standing in, for a command, an option, its value and a field with its
# values.
#
#   completion_test.sh <bash completion> <zsh completion>
set -uo pipefail
bash_script=$1 zsh_script=$2
failures=0

# The words typed so far, "_" for an empty one (the word being started).
bash_candidates() {
  bash -c '
    source "$1"; shift
    [[ $(complete -p vantorctl) == "complete -F _vantorctl vantorctl" ]] || exit 3
    COMP_WORDS=("${@/#_/}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _vantorctl
    printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_script" "$@" | xargs
}
check() {
  local shell=$1 expected=$2 actual=$3
  shift 3
  if [[ "$actual" != "$expected" ]]; then
    echo "FAILED: $shell '$*' gave '$actual', not '$expected'"
    failures=$((failures + 1))
  fi
}
# Words typed | the candidates, in order.
while IFS='|' read -r words expected; do
  # shellcheck disable=SC2086 # the words are split on purpose
  check bash "$expected" "$(bash_candidates $words)" $words
done <<'CASES'
vantorctl se|set settings
vantorctl --host 10.0.0.5 --json tr|trigger
vantorctl --usb 0 get --d|--default
vantorctl get --output _|1 2
vantorctl set --output 1 pulse|pulseWidth= pulseDelay=
vantorctl set --output 1 mode = c|continuous
vantorctl set --output 1 mode =|pulsed train continuous test
vantorctl settings diff2 = _|on off
vantorctl --json _|list info get set program save trigger errors settings network config watch
vantorctl info _|
vantorctl network --f|--factory
vantorctl errors --|--usb --host --hosts --jobs --timeout --json --help --version --clear
CASES

# zsh: the builtins print what they would offer.
if command -v zsh >/dev/null; then
  zsh_candidates() {
    zsh -fc '
      offer() { local a; for a; do [[ $a == $PREFIX* ]] && print -- $a; done; }
      compadd() { while [[ $1 == -* && $1 != -- ]]; do [[ $1 == -S ]] && shift; shift; done
                  [[ $1 == -- ]] && shift; offer "$@"; }
      compset() { PREFIX=${PREFIX#*=}; }
      _describe() { offer ${${(P)4}%%:*} ${${(P)6}%%:*}; }
      _files() { print FILES; }
      script=$1; shift
      words=("${@/#_/}"); CURRENT=$#; PREFIX=${words[CURRENT]}
      # As autoloading does: the first call runs the file.
      source $script' zsh "$zsh_script" "$@" | xargs
  }
  check zsh "set settings" "$(zsh_candidates vantorctl se)" "vantorctl se"
  check zsh "1 2" "$(zsh_candidates vantorctl trigger --output _)" "vantorctl trigger --output"
  check zsh "pulsed train continuous test" "$(zsh_candidates vantorctl set mode=)" "vantorctl set mode="
  check zsh "FILES" "$(zsh_candidates vantorctl --usb 1 program _)" "vantorctl --usb 1 program"
else
  echo "zsh is not installed: only bash checked"
fi

echo "completion: $failures failures"
((failures == 0))
