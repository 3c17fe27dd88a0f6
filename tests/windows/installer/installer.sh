#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own.
# Usage: installer.sh lifecycle|upgrade|portable
#   lifecycle: `msiexec /i /qn` installs the programs, the texts, the examples, the Start-menu
#     shortcut and the uninstall entry; the installed quillora-restyle.exe restyles; the
#     shortcut opens the window; `msiexec /x /qn` leaves no file and no entry behind.
#   upgrade: a newer version installed over this one replaces it: one entry, the new version,
#     and its removal leaves nothing.
#   portable: the zip holds the stripped programs, the texts and the examples in one folder,
#     and its quillora-restyle.exe restyles an example template's way.
# Needs RELEASE (build/windows/release), WXS (the configured installer source), ICON (its icon)
# and XVFB_SERVER (tools/xvfb-server.sh) in the environment.
set -euo pipefail
case_name=$1
launcher=$(cd "$(dirname "$0")/../../../tools" && pwd)/wine-emulator.sh
msi=$(find "$RELEASE" -maxdepth 1 -name 'quillora-*-windows-x64.msi' | head -n 1)
[ -n "$msi" ] || { echo "error: no installer in $RELEASE (tools/build-windows.sh makes it)" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  "$XVFB_SERVER" stop "$work/xvfb" || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Windows Installer runs in Wine's background processes; its work is done when they are.
msiexec() { wine msiexec "$@" </dev/null; wineserver -w; }
# Every Windows has its Installer folder; a fresh Wine prefix makes it at the first install.
files() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o -print | grep -vx ./windows/Installer | sort)
}
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -c 'DisplayName.*REG_SZ.*Quillora$' || true
}
entry_value() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
installed=$WINEPREFIX/drive_c/Program\ Files/Quillora

# The display comes first: Wine's desktop process keeps the one it started with.
"$XVFB_SERVER" start "$work/xvfb" >/dev/null
DISPLAY=":$(cat "$work/xvfb/display")"
export DISPLAY
wine wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
touch "$WINEPREFIX/.quillora-prefix-ready"
before=$(files)

# Removes the installed product and checks that the prefix is as it was before.
uninstall_and_check() {
  msiexec /x "$1" /qn || fail "msiexec /x ended with $?"
  [ ! -e "$installed" ] || fail "left behind: $(find "$installed")"
  after=$(files)
  left=$(comm -13 <(echo "$before") <(echo "$after"))
  [ -z "$left" ] || fail "files left behind after removal:"$'\n'"$left"
  [ "$(entries)" = 0 ] || fail "the uninstall entry is still there"
}

case $case_name in
  lifecycle)
    msiexec /i "$msi" /qn || fail "msiexec /i ended with $?"
    for file in quillora.exe quillora-restyle.exe LICENSE.txt README.txt \
        examples/fullwidth/template.txt examples/capitals-and-small/template.txt; do
      [ -f "$installed/$file" ] || fail "not installed: $file"
    done
    # Windows's shared Start menu; Wine may put a machine install's shortcut in the user's.
    shortcut=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Quillora.lnk' | head -n 1)
    [ -n "$shortcut" ] || fail "no Start-menu shortcut"
    [ "$(entries)" = 1 ] || fail "expected one uninstall entry, found $(entries)"
    [ "$(entry_value Publisher)" = "The Quillora authors" ] || fail "publisher: $(entry_value Publisher)"
    version=$(basename "$msi" | sed 's/^quillora-\(.*\)-windows-x64\.msi$/\1/')
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "version: $(entry_value DisplayVersion)"

    out=$(cd "$work" && printf 'Caf\xc3\xa9 Hello\n' |
      "$launcher" "$WINEPREFIX" \
        'C:\Program Files\Quillora\quillora-restyle.exe' -a circled -i)
    [ "$(tr -d '\r' <<<"$out")" = "©ⓐⓕé ⓗⓔⓛⓛⓞ" ] || fail "the installed quillora-restyle.exe gave: $out"

    # Started as the Start menu starts it: through the shortcut.
    (cd "$work" && exec wine start /unix "$shortcut") >"$work/window.log" 2>&1 </dev/null
    window=
    for _ in $(seq 600); do
      window=$(xdotool search --onlyvisible --name '^Quillora$' 2>/dev/null | head -n 1 || true)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || { cat "$work/window.log" >&2; fail "the installed window did not open"; }
    wineserver -k
    wineserver -w
    uninstall_and_check "$msi"
    ;;
  upgrade)
    # The same installer at the next patch version: a new product code, the same upgrade code.
    newer=$work/newer.msi
    version=$(sed -n 's/.*<Product .*Version="\([0-9.]*\)".*/\1/p' "$WXS")
    IFS=. read -r major minor patch <<<"$version"
    next=$major.$minor.$((patch + 1))
    sed "s/Version=\"$version\"/Version=\"$next\"/" "$WXS" >"$work/newer.wxs"
    # wixl takes its sources by paths relative to where it runs.
    ln -s "$RELEASE/$(basename "$msi" .msi)" "$work/stage"
    ln -s "$ICON" "$work/icon.ico"
    (cd "$work" && wixl --arch x64 --define Stage=stage --define Icon=icon.ico --output "$newer" \
      newer.wxs) || fail "wixl could not make the newer installer"
    msiexec /i "$msi" /qn || fail "msiexec /i (older) ended with $?"
    msiexec /i "$newer" /qn || fail "msiexec /i (newer) ended with $?"
    [ "$(entries)" = 1 ] || fail "expected one uninstall entry after the upgrade, found $(entries)"
    [ "$(entry_value DisplayVersion)" = "$next" ] || fail "version after upgrade: $(entry_value DisplayVersion)"
    [ -f "$installed/quillora.exe" ] || fail "the upgrade removed the program"
    uninstall_and_check "$newer"
    ;;
  portable)
    zip=${msi%.msi}.zip
    name=$(basename "$zip" .zip)
    (cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
    expected="$name/LICENSE.txt
$name/README.txt
$name/examples/capitals-and-small/template.txt
$name/examples/circled/template.txt
$name/examples/fullwidth/template.txt
$name/examples/parenthesized/template.txt
$name/examples/smallcaps/template.txt
$name/quillora-restyle.exe
$name/quillora.exe"
    found=$(cd "$work" && find "$name" -type f | sort)
    [ "$found" = "$expected" ] || fail "the zip holds:"$'\n'"$found"
    for exe in quillora.exe quillora-restyle.exe; do
      sections=$(x86_64-w64-mingw32-objdump -h "$work/$name/$exe")
      ! grep -q ' \.debug_' <<<"$sections" || fail "$exe is not stripped"
      grep -q ' \.gnu_debuglink' <<<"$sections" || fail "$exe does not name its debug file"
      [ -f "$RELEASE/debug/$exe.debug" ] || fail "no debug file for $exe"
    done
    grep -q $'\r$' "$work/$name/README.txt" || fail "README.txt has no Windows line ends"
    out=$(cd "$work/$name/examples/fullwidth" && printf 'Hi\n' |
      "$launcher" "$WINEPREFIX" "$work/$name/quillora-restyle.exe")
    [ "$(tr -d '\r' <<<"$out")" = "Ｈｉ" ] || fail "the zip's quillora-restyle.exe gave: $out"
    ;;
  *) echo "usage: $0 lifecycle|upgrade|portable" >&2; exit 2 ;;
esac
echo "installer $case_name: ok"
