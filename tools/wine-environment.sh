# shellcheck shell=bash
# Sourced by every script that runs Windows programs under Wine, before its first `wine`:
#   . tools/wine-environment.sh PREFIX
# exports the environment Wine runs in for PREFIX: quiet, offline, and with the user's folders
# beside the prefix, so that nothing Wine does reaches the real home folder.

# PREFIX's Wine; its user, HOME and XDG folders are in PREFIX.home beside it.
quillora_wine_environment() {
  export WINEPREFIX=$1
  export WINEDEBUG=${WINEDEBUG:--all}
  # Never offer to download Mono or Gecko (CI has no network), and no menu builder: it writes
  # desktop entries, menus and icons for every shortcut an installer makes into the XDG
  # folders of the user.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # A new prefix links Documents, Desktop and the like to HOME's folders of the same names.
  local home=$WINEPREFIX.home
  mkdir -p "$home"
  export HOME=$home
  export XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
  export XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state
}

quillora_wine_environment "$1"
