#!/usr/bin/env bash
# The built Debian packages as a user gets them: unpacked into a throwaway root, their
# dependencies resolved by apt, and the unpacked window program driven on a private X server.
# Usage: installedpackage.sh build|dependencies|window|fonts|glyphs FIRST LAST
# Environment: SOURCE_DIR (the checkout), DEBS (the folder the packages are built into),
# XVFB_SERVER (tools/xvfb-server.sh), FONT_COVERAGE (fontcoverage.sh).
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing, or DEBS cannot take the packages,
# outside CI; in CI that fails).
set -euo pipefail
# shellcheck source=../common/xwindow.sh
source "$(dirname "$0")/../common/xwindow.sh"

work=$(mktemp -d)
pid=
window=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  [ -d "$work/x" ] && "$XVFB_SERVER" stop "$work/x"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/err" ]; then echo "--- program's standard error:" >&2; cat "$work/err" >&2; fi
  exit 1
}
need() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -n "${CI:-}" ]; then fail "${missing[*]} not installed (CI machines install every test package)"; fi
  echo "SKIP: needs ${missing[*]}; 'make setup' installs them" >&2
  exit 77
}

# The built package NAME (quillora, quillora-restyle, libquillora0, …).
deb() {
  shopt -s nullglob
  local found=("$DEBS/$1"_*.deb)
  [ ${#found[@]} -eq 1 ] || fail "package $1 is not built in $DEBS"
  printf '%s' "${found[0]}"
}

unpack() {
  root=$work/root
  dpkg-deb -x "$(deb quillora)" "$root"
  dpkg-deb -x "$(deb quillora-restyle)" "$root"
}

start_server() {
  "$XVFB_SERVER" start "$work/x" >/dev/null
  DISPLAY=":$(cat "$work/x/display")"
  export DISPLAY
  # D-Bus keeps a file per display under HOME: the case's own, not the user's.
  export HOME=$work/home
  mkdir -p "$HOME"
}

# Starts the unpacked window program in FOLDER.
start_program() { start_window_program "$1" "$root/usr/bin/quillora"; }

case_build() {
  need dpkg-buildpackage dh lintian hardening-check desktop-file-validate appstreamcli man file convert
  "$SOURCE_DIR/tools/package.sh" "$DEBS"
}

case_dependencies() {
  need apt-get dpkg-deb objdump
  local packages=(quillora quillora-restyle libquillora0 libquillora-dev python3-quillora) package
  local debs=()
  for package in "${packages[@]}"; do debs+=("$(deb "$package")"); done
  apt-get install --simulate "${debs[@]}" >"$work/apt" 2>&1 ||
    fail "the packages' dependencies do not resolve: $(cat "$work/apt")"
  for package in "${packages[@]}"; do
    grep -q "^Inst $package " "$work/apt" || grep -q "$package is already the newest" "$work/apt" ||
      fail "apt would not install $package: $(cat "$work/apt")"
  done
  # The header and the library of one build go together.
  local version
  version=$(dpkg-deb -f "$(deb libquillora0)" Version)
  dpkg-deb -f "$(deb libquillora-dev)" Depends | grep -qF "libquillora0 (= $version)" ||
    fail "libquillora-dev does not depend on libquillora0 (= $version)"
  dpkg-deb -f "$(deb python3-quillora)" Depends | grep -qw libquillora0 ||
    fail "python3-quillora does not depend on libquillora0"
  # The command line is for servers too: nothing of Qt in its dependencies or its binary.
  ! dpkg-deb -f "$(deb quillora-restyle)" Depends | grep -qi 'qt' ||
    fail "quillora-restyle depends on Qt"
  unpack
  ! objdump -p "$root/usr/bin/quillora-restyle" | grep -q 'NEEDED.*Qt' ||
    fail "quillora-restyle links Qt"
  dpkg-deb -f "$(deb quillora)" Recommends | grep -qw quillora-restyle ||
    fail "quillora does not recommend quillora-restyle"
  echo "ok: dependencies resolve; quillora-restyle needs no Qt"
  # bash-completion loads a command's completion from this folder, by the command's name. grep
  # reads the whole listing: with -q it would stop at the match and break dpkg-deb's pipe.
  dpkg-deb -c "$(deb quillora-restyle)" |
    grep ' \./usr/share/bash-completion/completions/quillora-restyle$' >/dev/null ||
    fail "quillora-restyle has no bash completion where bash-completion looks"
  echo "ok: quillora-restyle ships its bash completion"
}

case_window() {
  need Xvfb xdotool xclip xprop dpkg-deb iconv
  unpack
  mkdir "$work/run"
  cp "$SOURCE_DIR/examples/circled/template.txt" "$work/run/"
  start_server
  start_program "$work/run"
  keys Tab Tab Tab
  xdotool type --delay 40 "Hello World"
  local shown
  shown=$(read_result)
  [ "$shown" = "Ⓗello Ⓦorld" ] || fail "result is '$shown', expected 'Ⓗello Ⓦorld'"
  # Docks match the window to its desktop entry by the X class.
  local class wanted
  class=$(xprop -id "$window" WM_CLASS | sed -E 's/.*", "(.*)"$/\1/')
  wanted=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/io.github.quillora.Quillora.desktop")
  { [ -n "$wanted" ] && [ "$class" = "$wanted" ]; } ||
    fail "window class '$class', the desktop entry's StartupWMClass '$wanted'"
  echo "ok: the unpacked quillora restyles the example template; window class $class"
}

# The built-in alphabets FIRST to LAST shown in the unpacked window, with a screenshot of each
# kept in the package folder for people to look at. Whether a glyph is missing is the fonts
# case's to say, from fontconfig's coverage, which pixels cannot tell as reliably.
case_glyphs() {
  local first=$1 last=$2
  need Xvfb xdotool xclip import dpkg-deb fc-list
  unpack
  mkdir -p "$work/run" "$DEBS/screenshots"
  local capitals=ABCDEFGHIJKLMNOPQRSTUVWXYZ n shown expected
  start_server
  start_program "$work/run"
  # The selector first, stepped to the slice's first alphabet; then the input field.
  keys Tab
  for n in $(seq 2 "$first"); do keys Down; done
  keys Tab Tab
  xdotool type --delay 20 "$capitals"
  for n in $(seq "$first" "$last"); do
    if [ "$n" -gt "$first" ]; then
      # From the result field back to the selector.
      keys shift+Tab shift+Tab shift+Tab Down
    fi
    shown=$(read_result)
    expected=$(cd "$work/run" && "$root/usr/bin/quillora-restyle" -b -a "$n" "$capitals")
    [ "$shown" = "$expected" ] || fail "alphabet $n: the window shows '$shown', expected '$expected'"
    import -window "$window" "$DEBS/screenshots/alphabet-$n.png"
  done
  echo "ok: built-in alphabets $first to $last shown, screenshots in $DEBS/screenshots"
}

# Every glyph of the built-in alphabets is in a font the package declares.
case_fonts() {
  need dpkg-deb fc-list
  unpack
  "$FONT_COVERAGE" "$root/usr/bin/quillora-restyle" "$(deb quillora)"
}

[ $# -ge 1 ] || { echo "usage: $0 build|dependencies|window|fonts|glyphs FIRST LAST" >&2; exit 2; }
# A build folder outside the checkout cannot take the packages (package.sh says why): every
# case skips there, since the later ones need the packages the first one builds.
if ! reason=$("$SOURCE_DIR/tools/package.sh" --check "$DEBS" 2>&1); then
  reason=${reason#error: }
  if [ -n "${CI:-}" ]; then fail "$reason (CI builds inside the checkout)"; fi
  echo "SKIP: $reason; build inside the checkout (cmake --preset asan) to test the packages" >&2
  exit 77
fi
"case_$1" "${@:2}"
