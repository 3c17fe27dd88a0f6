#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own.
# Usage: installer.sh lifecycle|upgrade|reinstall|portable
#   lifecycle: `msiexec /i /qn` installs the programs, the user's README, the examples, the two
#     Start-menu shortcuts (and no desktop entries of Wine's menu builder), the App Paths entry
#     and the uninstall entry with its links and location; the installed quillora-restyle.exe
#     restyles, also by name in the command prompt the shortcut opens and through App Paths;
#     the window's shortcut starts it in Documents and opens it; `msiexec /x /qn` leaves no
#     file and no entry behind.
#   upgrade: a newer version installed over this one replaces it in the folder the first
#     install was given: one entry, the new version; this one over the newer is refused; the
#     removal leaves nothing.
#   reinstall: the same version built again replaces the installed one: one entry.
#   portable: the zip holds the stripped programs, the user's README, the licence and the
#     examples in one folder; its quillora-restyle.exe restyles an example template's way, also
#     with the template deep in a folder past 260 characters; SHA256SUMS holds the zip and the
#     MSI.
# Needs RELEASE (build/windows/release), WXS (the configured installer source), ICON (its icon),
# README (packaging/windows/README.txt), SHORTCUT (quillora_shortcut.exe) and XVFB_SERVER
# (tools/xvfb-server.sh) in the environment.
set -euo pipefail
case_name=$1
launcher=$(cd "$(dirname "$0")/../../../tools" && pwd)/wine-emulator.sh
msi=$(find "$RELEASE" -maxdepth 1 -name 'quillora-*-windows-x64.msi' | head -n 1)
[ -n "$msi" ] || { echo "error: no installer in $RELEASE (tools/build-windows.sh makes it)" >&2; exit 1; }

work=$(mktemp -d)
# shellcheck source=tools/wine-environment.sh
. "$(dirname "$launcher")/wine-environment.sh" "$work/prefix"
cleanup() {
  wineserver -k 2>/dev/null || true
  "$XVFB_SERVER" stop "$work/xvfb" || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Windows Installer runs in Wine's background processes; its work is done when they are. The
# checks after it start Wine again and again, back to back: a server kept for them (and ended
# before the next install) means no start meets one that is just exiting, as a start slowed by
# a busy machine can.
msiexec() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  wine msiexec "$@" </dev/null
  wineserver -w
  wineserver --persistent=120
}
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

app_path='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\quillora-restyle.exe'
remembered='HKLM\Software\Quillora'
# One value of a registry key ("" for its default), or nothing when it is not there.
reg_value() {
  local option=(/v "$2")
  [ -n "$2" ] || option=(/ve)
  wine reg query "$1" "${option[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].* *REG_SZ *//p'
}
# A value the installer source gives a property.
wxs_property() { sed -n "s/.*<Property Id=\"$1\" Value=\"\\([^\"]*\\)\".*/\\1/p" "$WXS"; }
# A Windows path without its closing backslash, for comparing folders.
folder() { sed 's/\\*$//'; }
# The path as Wine's Z: drive, which maps the whole Unix file system.
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# The README a user gets: the one written for them, with Windows line ends, and no developer's
# build steps, Markdown or pictures.
check_readme() {
  local file=$1 where=$2
  [ -f "$file" ] || fail "no README.txt in $where"
  ! grep -q $'[^\r]$\|^$' "$file" || fail "README.txt in $where has lines without CR LF"
  cmp -s <(sed 's/$/\r/' "$README") "$file" || fail "README.txt in $where is not the user's README"
  local developer
  developer=$(grep -n -E 'apt-get|cmake|make (test|windows|setup)|git clone|!\[|```|^#' "$file" || true)
  [ -z "$developer" ] || fail "README.txt in $where holds developer text:"$'\n'"$developer"
}

# Removes the installed product and checks that the prefix is as it was before.
uninstall_and_check() {
  local folder=${2:-$installed}
  msiexec /x "$1" /qn || fail "msiexec /x ended with $?"
  [ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
  after=$(files)
  left=$(comm -13 <(echo "$before") <(echo "$after"))
  [ -z "$left" ] || fail "files left behind after removal:"$'\n'"$left"
  [ "$(entries)" = 0 ] || fail "the uninstall entry is still there"
  for key in "$app_path" "$remembered"; do
    ! wine reg query "$key" >/dev/null 2>&1 </dev/null || fail "the key $key is still there"
  done
}

# Builds the installer again from its source into $2, as version $1 where that is another
# (its own lower bound of what is newer with it); every build has a product code of its own.
build_installer() {
  local wxs
  wxs=$work/$(basename "$2" .msi).wxs
  sed "s/\"$version\"/\"$1\"/g" "$WXS" >"$wxs"
  # wixl takes its sources by paths relative to where it runs.
  [ -e "$work/stage" ] || ln -s "$RELEASE/$(basename "$msi" .msi)" "$work/stage"
  [ -e "$work/icon.ico" ] || ln -s "$ICON" "$work/icon.ico"
  (cd "$work" && wixl --arch x64 --define Stage=stage --define Icon=icon.ico --output "$2" \
    "$(basename "$wxs")") || fail "wixl could not make the installer of $1"
}
version=$(sed -n 's/.*<Product .*Version="\([0-9.]*\)".*/\1/p' "$WXS")

case $case_name in
  lifecycle)
    msiexec /i "$msi" /qn || fail "msiexec /i ended with $?"
    for file in quillora.exe quillora-restyle.exe LICENSE.txt README.txt \
        examples/fullwidth/template.txt examples/capitals-and-small/template.txt; do
      [ -f "$installed/$file" ] || fail "not installed: $file"
    done
    check_readme "$installed/README.txt" "the MSI"
    # Wine's menu builder is off: the shortcuts made no desktop entries, in the test's HOME or
    # anywhere else.
    made=$(find "$HOME" -name '*.desktop' -o -name '*.menu' | head -n 3)
    [ -z "$made" ] || fail "Wine's menu builder made:"$'\n'"$made"
    [ "$(entries)" = 1 ] || fail "expected one uninstall entry, found $(entries)"
    [ "$(entry_value Publisher)" = "The Quillora authors" ] || fail "publisher: $(entry_value Publisher)"
    [ "$(entry_value DisplayVersion)" = "$version" ] || fail "version: $(entry_value DisplayVersion)"
    windows_installed='C:\Program Files\Quillora'
    [ "$(entry_value InstallLocation | folder)" = "$windows_installed" ] ||
      fail "install location: $(entry_value InstallLocation)"
    for link in URLInfoAbout:ARPURLINFOABOUT HelpLink:ARPHELPLINK; do
      value=$(entry_value "${link%%:*}")
      [[ "$value" == https://* && "$value" = "$(wxs_property "${link#*:}")" ]] ||
        fail "${link%%:*}: '$value'"
    done
    [ "$(reg_value "$app_path" "")" = "$windows_installed\\quillora-restyle.exe" ] ||
      fail "App Paths names $(reg_value "$app_path" "")"
    [ "$(reg_value "$app_path" Path | folder)" = "$windows_installed" ] ||
      fail "App Paths' Path: $(reg_value "$app_path" Path)"

    out=$(cd "$work" && printf 'Caf\xc3\xa9 Hello\n' |
      "$launcher" "$WINEPREFIX" \
        'C:\Program Files\Quillora\quillora-restyle.exe' -a circled -i)
    [ "$(tr -d '\r' <<<"$out")" = "©ⓐⓕé ⓗⓔⓛⓛⓞ" ] || fail "the installed quillora-restyle.exe gave: $out"
    # Found by its name alone, as Run and start find it: only quillora-restyle ends with 66
    # for a template it cannot open; a name the shell cannot find gives 1.
    status=0
    (cd "$work" && wine start /wait /b quillora-restyle -t "$(wine_path "$work/none.txt")" -a 1 x \
      </dev/null >/dev/null 2>&1) || status=$?
    [ "$status" = 66 ] || fail "start quillora-restyle by its name ended with $status"

    # Windows's shared Start menu; Wine may put a machine install's shortcut in the user's.
    menu=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Quillora.lnk' -printf '%h' |
      head -n 1)
    [ -n "$menu" ] || fail "no Start-menu shortcut"
    documents=$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
      Personal | folder)
    [ -n "$documents" ] || fail "the prefix names no Documents folder"
    read_shortcut() {
      wine "$SHORTCUT" "$(wine_path "$menu/$1")" </dev/null | tr -d '\r' ||
        fail "cannot read the shortcut $1"
    }
    { read -r target; read -r arguments; read -r start_in; } < <(read_shortcut Quillora.lnk)
    [ "$target" = "$windows_installed\\quillora.exe" ] || fail "the window's shortcut starts $target"
    [ -z "$arguments" ] || fail "the window's shortcut passes $arguments"
    [ "$(folder <<<"$start_in")" = "$documents" ] || fail "the window starts in '$start_in'"

    prompt='Quillora command prompt.lnk'
    [ -f "$menu/$prompt" ] || fail "no command prompt in the Start menu"
    { read -r target; read -r arguments; read -r start_in; } < <(read_shortcut "$prompt")
    [ "${target,,}" = 'c:\windows\system32\cmd.exe' ] || fail "the command prompt starts $target"
    [ "$arguments" = "/k \"set \"PATH=$windows_installed\\;%PATH%\"\"" ] ||
      fail "the command prompt's arguments: $arguments"
    [ "$(folder <<<"$start_in")" = "$documents" ] || fail "the command prompt starts in '$start_in'"
    # Typed into the prompt it opens: the command by its name, in Documents.
    out=$(printf 'quillora-restyle -a circled Hi\r\nexit\r\n' |
      wine "$SHORTCUT" --start "$(wine_path "$menu/$prompt")" 2>&1 | tr -d '\r') ||
      fail "the command prompt ended with $?: $out"
    grep -qxF "$documents>ⓗi" <<<"$out" || fail "the command prompt gave:"$'\n'"$out"

    # Started as the Start menu starts it: through the shortcut.
    (cd "$work" && exec wine start /unix "$menu/Quillora.lnk") >"$work/window.log" 2>&1 </dev/null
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
    IFS=. read -r major minor patch <<<"$version"
    next=$major.$minor.$((patch + 1))
    newer=$work/newer.msi
    build_installer "$next" "$newer"
    chosen="C:\\Tools\\Quillora\\"
    # The chosen folder's parent is the user's, there before and after.
    mkdir "$WINEPREFIX/drive_c/Tools"
    before=$(files)
    msiexec /i "$msi" /qn INSTALLDIR="$chosen" || fail "msiexec /i (older) ended with $?"
    tools=$WINEPREFIX/drive_c/Tools/Quillora
    [ -f "$tools/quillora.exe" ] || fail "INSTALLDIR was not followed"
    msiexec /i "$newer" /qn || fail "msiexec /i (newer) ended with $?"
    [ "$(entries)" = 1 ] || fail "expected one uninstall entry after the upgrade, found $(entries)"
    [ "$(entry_value DisplayVersion)" = "$next" ] || fail "version after upgrade: $(entry_value DisplayVersion)"
    [ -f "$tools/quillora.exe" ] || fail "the upgrade left the folder the first install was given"
    [ ! -e "$installed" ] || fail "the upgrade went to the default folder"
    [ "$(entry_value InstallLocation)" = "$chosen" ] ||
      fail "install location after upgrade: $(entry_value InstallLocation)"
    # An older version over a newer one is refused and changes nothing. Wine's msiexec ends
    # with 0 even then, so what counts is what is installed.
    msiexec /i "$msi" /qn || true
    if [ "$(entries)" != 1 ] || [ "$(entry_value DisplayVersion)" != "$next" ]; then
      fail "the older installer went over the newer one: $(entries) entries, $(entry_value DisplayVersion)"
    fi
    [ -f "$tools/quillora.exe" ] || fail "the refused older installer removed the program"
    uninstall_and_check "$newer" "$tools"
    ;;
  reinstall)
    # The same version built again: what a fixed-up release or a local build is.
    rebuilt=$work/rebuilt.msi
    build_installer "$version" "$rebuilt"
    codes=$(msiinfo export "$msi" Property | grep '^ProductCode'; msiinfo export "$rebuilt" Property |
      grep '^ProductCode')
    [ "$(sort -u <<<"$codes" | wc -l)" = 2 ] || fail "the rebuilt installer has the same product code"
    msiexec /i "$msi" /qn || fail "msiexec /i (first) ended with $?"
    msiexec /i "$rebuilt" /qn || fail "msiexec /i (rebuilt) ended with $?"
    [ "$(entries)" = 1 ] || fail "expected one uninstall entry after installing again, found $(entries)"
    [ -f "$installed/quillora.exe" ] || fail "installing again removed the program"
    uninstall_and_check "$rebuilt"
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
    check_readme "$work/$name/README.txt" "the zip"
    out=$(cd "$work/$name/examples/fullwidth" && printf 'Hi\n' |
      "$launcher" "$WINEPREFIX" "$work/$name/quillora-restyle.exe")
    [ "$(tr -d '\r' <<<"$out")" = "Ｈｉ" ] || fail "the zip's quillora-restyle.exe gave: $out"

    # A template past the 260 characters of a classic Windows path.
    deep=$work/deep
    for level in 1 2 3 4 5 6; do deep=$deep/$(printf 'folder-%d-%040d' "$level" 0); done
    mkdir -p "$deep"
    cp "$work/$name/examples/fullwidth/template.txt" "$deep/"
    long=$(wine_path "$deep/template.txt")
    [ "${#long}" -gt 300 ] || fail "the deep path is only ${#long} characters"
    out=$("$launcher" "$WINEPREFIX" "$work/$name/quillora-restyle.exe" -t "$long" Hi </dev/null)
    [ "$(tr -d '\r' <<<"$out")" = "Ｈｉ" ] || fail "with the deep template: $out"
    out=$("$launcher" "$WINEPREFIX" "$work/$name/quillora-restyle.exe" --check-template="$long" \
      </dev/null | tr -d '\r' | head -n 1)
    [ "$out" = "$long: 3 alphabets, listed by the window in this order" ] ||
      fail "--check-template with the deep template: $out"

    # The checksums of both downloads, as sha256sum -c reads them.
    sums=$(cd "$RELEASE" && sha256sum -c --strict SHA256SUMS) || fail "SHA256SUMS: $sums"
    [ "$(sort <<<"$sums")" = "$(printf '%s: OK\n' "$name.msi" "$name.zip")" ] ||
      fail "SHA256SUMS checks:"$'\n'"$sums"
    ;;
  *) echo "usage: $0 lifecycle|upgrade|reinstall|portable" >&2; exit 2 ;;
esac
echo "installer $case_name: ok"
