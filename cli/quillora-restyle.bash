# Bash completion for quillora-restyle.
# Copyright (c) 2026 The Quillora authors. License MIT.
#
# The options, alphabet names and style names come from the program being completed
# (--help, --list -b, --styles), so they cannot drift from it. Styles are offered by their
# names, also after a comma ("-s bold,st").

_quillora_restyle() {
  local program=${COMP_WORDS[0]}
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local prefix=
  # "--style=bo": bash splits at '=' by default ("--style" "=" "bo"); without that, one word.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    prefix=$prev=
    cur=${cur#*=}
  fi
  COMPREPLY=()
  local names
  case $prev in
    -a | --alphabet)
      names=$("$program" --list --built-in 2>/dev/null | awk -F '\t' '{ print $NF }')
      ;;
    -s | --style)
      names=$("$program" --styles 2>/dev/null | cut -f 1)
      # "bold,st": the names so far stay, the last one is completed.
      if [[ $cur == *,* ]]; then
        prefix=$prefix${cur%,*},
        cur=${cur##*,}
      fi
      ;;
    -t | --template | --check-template)
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -f -- "$cur"))
      return 0
      ;;
    -A | --alphabet-text | --style-text)
      return 0
      ;;
    *)
      if [[ $cur != -* ]]; then
        return 0
      fi
      # The option lines of --help: "  -a, --alphabet=N|NAME  ..." or "      --all  ...".
      names=$("$program" --help 2>/dev/null |
        sed -n -E 's/^ +(-[[:alnum:]], )?(--[a-z-]+)(\[?=)?.*/\1 \2\3/p' |
        sed -E 's/,//; s/\[=$//')
      ;;
  esac
  local IFS=$'\n'
  COMPREPLY=($(compgen -P "$prefix" -W "$(tr ' ' '\n' <<<"$names")" -- "$cur"))
  # An option that takes a value: no space after its '='.
  if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}
complete -F _quillora_restyle quillora-restyle
