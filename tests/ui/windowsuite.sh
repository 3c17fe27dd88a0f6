#!/usr/bin/env bash
# The window program on a real X server, driven by real key and mouse events.
# Usage: windowsuite.sh CASE [ARGUMENT]
# Environment: QUILLORA (the program), XCLOSE (quillora_test_xclose), XVFB_SERVER
# (xvfb-server.sh), XVFB_STATE (the state folder of the running server), and for the paste
# cases CLIPBOARD_OWNER (quillora_test_clipboardowner) and RESTYLE (quillora-restyle).
# Every wait is bounded; none of them judges speed.
set -euo pipefail
# shellcheck source=../common/xwindow.sh
source "$(dirname "$0")/../common/xwindow.sh"

work=$(mktemp -d)
# D-Bus, AT-SPI and dconf keep their files under HOME: the case's own, not the user's.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
pid=
window=
extra_server=
owner=
cleanup() {
  xdotool keyup Escape >/dev/null 2>&1 || true
  if [ -n "$owner" ]; then kill "$owner" 2>/dev/null || true; fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ -n "$extra_server" ]; then "$XVFB_SERVER" stop "$extra_server" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/err" ]; then echo "--- program's standard error:" >&2; cat "$work/err" >&2; fi
  exit 1
}

use_display() {
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}

# The alphabets of the template most cases use, one per line.
Circled="ⓐⓑ©ⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧ㋡ⓩ"
Small="abcdefghijklmnopqrstuvwxyz"
Mixed="ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ"

write_template() {
  {
    printf '\xff\xfe'
    for line in "$@"; do printf '%s\r\n' "$line"; done | iconv -f UTF-8 -t UTF-16LE
  } >"$work/template.txt"
}

start_program() { start_window_program "$work" "$QUILLORA"; }

# Waits until the selector's list is open (a window beside the main one) or closed again.
expect_list() {
  local popups=0
  for _ in $(seq 100); do
    popups=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true)
    if [ "$1" = open ]; then [ "$popups" -gt 1 ] && return; else [ "$popups" -le 1 ] && return; fi
    sleep 0.1
  done
  fail "the selector's list did not $1"
}

expect_result() {
  local shown
  shown=$(read_result)
  [ "$shown" = "$1" ] || fail "$2: result is '$shown', expected '$1'"
}

# Waits for the program to end and checks its exit code.
expect_exit() {
  local code=
  # Bounded generously: a sanitizer build on a busy machine can take seconds to paint first.
  for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && code=0 || code=$?
      pid=
      break
    fi
    sleep 0.05
  done
  [ -n "$code" ] || fail "$2: the program did not end"
  [ "$code" = "$1" ] || fail "$2: exit code $code, expected $1"
}

case_typing() {
  write_template "$Circled" "$Small" "$Mixed"
  start_program
  keys Tab Tab Tab
  xdotool type --delay 40 "Hello World"
  expect_result "ⓗello ⓦorld" "typed into the input field"
  xdotool mousemove --window "$window" 100 100 click 1
  keys End Return
  xdotool type --delay 40 "AZ"
  keys BackSpace
  expect_result "ⓗello ⓦorld
ⓐ" "after Enter and Backspace"
}

case_arrow_keys() {
  write_template "$Circled" "$Small" "$Mixed"
  start_program
  keys Tab Tab Tab
  xdotool type --delay 40 "Hello World"
  keys shift+Tab shift+Tab Down Down
  expect_result "ｻello Щorld" "Down twice selects the third alphabet"
  keys shift+Tab shift+Tab shift+Tab Up
  expect_result "hello world" "Up goes back to the second"
}

case_box_click() {
  write_template "$Circled"
  start_program
  xdotool mousemove --window "$window" 100 100 click 1
  xdotool type --delay 40 "Hello World"
  expect_result "ⓗello ⓦorld" "box unchecked"
  xdotool mousemove --window "$window" 10 10 click 1
  expect_result "ⓗⓔⓛⓛⓞ ⓦⓞⓡⓛⓓ" "a click ticks the box"
  xdotool mousemove --window "$window" 10 10 click 1
  expect_result "ⓗello ⓦorld" "a second click clears it"
}

case_tab_order() {
  write_template "$Circled" "$Mixed"
  start_program
  # From no focus: Tab reaches the selector first, then the box, then the input field.
  keys Tab Tab space Tab
  xdotool type --delay 40 "ab"
  # From the input field: the result field, then around to the selector.
  keys Tab Tab Down
  # Shift+Tab from the selector goes back to the result field, where typing lands.
  keys shift+Tab ctrl+End
  xdotool type --delay 40 "!"
  expect_result "ΔБ!" "box ticked by Space, text typed, second alphabet selected"
}

case_backward_tab() {
  write_template "$Circled"
  start_program
  # From no focus, Shift+Tab reaches the result field; typing there refreshes nothing.
  keys shift+Tab
  xdotool type --delay 40 "Typed"
  expect_result "Typed" "Shift+Tab from no focus"
}

case_escape() {
  write_template "$Circled"
  start_program
  xdotool keydown Escape
  expect_exit 0 "Escape held"
  xdotool keyup Escape
}

case_escape_list_open() {
  write_template "$Circled" "$Small" "$Mixed"
  start_program
  keys Tab alt+Down
  expect_list open
  xdotool keydown Escape
  expect_exit 0 "Escape held with the list open"
  xdotool keyup Escape
}

case_close_request() {
  start_program
  "$XCLOSE" "$window"
  expect_exit 0 "close request"
}

case_geometry() {
  start_program
  local info hints motif
  info=$(xwininfo -id "$window")
  grep -q "Width: 640$" <<<"$info" || fail "client width: $info"
  grep -q "Height: 480$" <<<"$info" || fail "client height: $info"
  # Centred on the 1024 x 768 screen; without a window manager there is no frame.
  grep -q "Absolute upper-left X:  192$" <<<"$info" || fail "not centred: $info"
  grep -q "Absolute upper-left Y:  144$" <<<"$info" || fail "not centred: $info"
  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  grep -q "program specified minimum size: 640 by 480" <<<"$hints" || fail "minimum: $hints"
  grep -q "program specified maximum size: 640 by 480" <<<"$hints" || fail "maximum: $hints"
  motif=$(xprop -id "$window" _MOTIF_WM_HINTS)
  local functions decorations
  functions=$(sed -E 's/.*= *[^,]+, *([^,]+), *([^,]+),.*/\1/' <<<"$motif")
  decorations=$(sed -E 's/.*= *[^,]+, *([^,]+), *([^,]+),.*/\2/' <<<"$motif")
  # Motif bits: functions 0x1 all, 0x8 minimize, 0x10 maximize; decorations 0x40 maximize.
  (((functions & 0x1) == 0 && (functions & 0x10) == 0 && (functions & 0x8) != 0)) ||
    fail "window functions allow maximizing or lack minimizing: $motif"
  (((decorations & 0x1) == 0 && (decorations & 0x40) == 0)) ||
    fail "window decorations show a maximize button: $motif"
  xprop -id "$window" WM_NAME | grep -q '"Quillora"' || fail "title"
}

case_small_screen() {
  extra_server="$work/small-screen"
  "$XVFB_SERVER" start "$extra_server" 600x400x24 >/dev/null
  use_display "$extra_server"
  start_program
  local info
  info=$(xwininfo -id "$window")
  grep -q "Absolute upper-left X:  0$" <<<"$info" || fail "left edge not at 0: $info"
  grep -q "Absolute upper-left Y:  0$" <<<"$info" || fail "top edge not at 0: $info"
  grep -q "Width: 640$" <<<"$info" || fail "client width: $info"
}

case_idle() {
  start_program
  sleep 0.5
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 2
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  # Clock ticks of processor time while nothing happens; a polling loop would use the whole 2 s.
  [ $((after - before)) -le 20 ] || fail "the idle program used $((after - before)) ticks in 2 s"
}

# Copies the whole text of the field at (x, y) into FILE through the clipboard, for texts too
# large for a shell variable.
copy_field_into() {
  printf 'nothing copied yet %s' "$RANDOM" >"$work/sentinel"
  xclip -selection clipboard -i -loops 1 "$work/sentinel" >/dev/null 2>&1 &
  for _ in $(seq 50); do
    timeout 2 xclip -o -selection clipboard >"$3" 2>/dev/null || true
    cmp -s "$3" "$work/sentinel" && break
    sleep 0.1
  done
  xdotool mousemove --window "$window" "$1" "$2" click 1
  keys ctrl+a ctrl+c
  for _ in $(seq 100); do
    if timeout 60 xclip -o -selection clipboard >"$3" 2>/dev/null && [ -s "$3" ] &&
      ! cmp -s "$3" "$work/sentinel"; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "the window died"
    sleep 0.2
  done
  fail "nothing was copied from the field at $1,$2"
}

# Lines of 79 columns, `count` of them; decorative ones mix look-alike letters of several
# scripts, characters above U+FFFF and lone capitals among plain words.
write_lines() {
  local line
  if [ "$2" = decorative ]; then
    line="Ⓗello 𝐖orld Δelta Жук ｻun 𝓠uick BROWN fox — Jumps ㋡ver the Lazy 𝕯og ∑ Zz Quills"
  else
    line="The Quick brown Fox jumps over the Lazy dog while Seven wise Owls sing of Rains"
  fi
  awk -v count="$1" -v line="$line" 'BEGIN { for (i = 0; i < count; i++) print line }' >"$3"
}

# One paste from a clipboard owner that leaves at LEAVE (see the owner's usage), with the
# result selected and copied at once behind it; the window must live on and show EXPECTED.
paste_try() {
  local file=$1 leave=$2 expected=$3
  coproc OWNER { exec "$CLIPBOARD_OWNER" "$file" "$leave"; }
  owner=$OWNER_PID
  local ready=
  read -r -t 30 ready <&"${OWNER[0]}" || true
  [ "$ready" = ready ] || fail "the clipboard owner did not start"
  xdotool mousemove --window "$window" 100 100 click 1 key ctrl+a ctrl+v
  xdotool mousemove --window "$window" 320 360 click 1 key ctrl+a ctrl+c
  # A full transfer ends when the window copies its result over it; the bound only catches a
  # hang, and a sanitizer build on a busy machine takes long over 50 MiB.
  for _ in $(seq 3000); do kill -0 "$owner" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$owner" 2>/dev/null && fail "leaving at $leave: the clipboard owner never finished"
  wait "$owner" 2>/dev/null || true
  owner=
  kill -0 "$pid" 2>/dev/null || fail "leaving at $leave: the window died"
  copy_field_into 320 360 "$work/shown"
  kill -0 "$pid" 2>/dev/null || fail "leaving at $leave: the window died"
  cmp -s "$work/shown" "$expected" ||
    fail "leaving at $leave: the result ($(wc -c <"$work/shown") bytes) is not the expected one"
}

# A paste of LINES lines (seed SEED) as TRY, one case each so that they run side by side: a
# number 0-7 picks one of eight tries whose owner goes away at a seeded moment, some while
# the window still asks which formats it offers, most in the middle of the transfer; after it
# a short paste must come through whole. `whole` is one paste that gets it all.
paste_owner_leaves() {
  local lines=$1 try=$3
  RANDOM=$2
  extra_server="$work/paste-server"
  "$XVFB_SERVER" start "$extra_server" >/dev/null
  use_display "$extra_server"
  write_template "$Mixed"
  write_lines "$lines" plain "$work/pasted"
  printf 'Seed Text' >"$work/seed"
  (cd "$work" && "$RESTYLE" <seed >seed-expected) || fail "quillora-restyle failed"
  local chunks=$(($(wc -c <"$work/pasted") / 1048576))
  # Eight tries that end early: a fault that strikes one try in four slips through both sizes'
  # sixteen with odds of 1 in 100.
  local leaves=(targets $((RANDOM % chunks)) $((RANDOM % chunks)) $((RANDOM % chunks)) targets
    $((RANDOM % chunks)) $((RANDOM % chunks)) $((RANDOM % chunks)))
  if [ "$try" = whole ]; then
    (cd "$work" && "$RESTYLE" <pasted >expected) || fail "quillora-restyle failed"
  else
    printf 'After Text' >"$work/after"
    (cd "$work" && "$RESTYLE" <after >after-expected) || fail "quillora-restyle failed"
  fi
  start_program
  xdotool mousemove --window "$window" 100 100 click 1
  xdotool type --delay 20 "Seed Text"
  if [ "$try" = whole ]; then
    paste_try "$work/pasted" never "$work/expected"
  else
    paste_try "$work/pasted" "${leaves[$try]}" "$work/seed-expected"
    paste_try "$work/after" never "$work/after-expected"
  fi
}

# 10 MiB and 50 MiB of 80-byte lines; the case's argument is the try.
case_paste_10mb() { paste_owner_leaves 131072 1013 "$1"; }
case_paste_50mb() { paste_owner_leaves 655360 5029 "$1"; }

# 20 MiB of decorative text (103-byte lines) pasted whole shows exactly what the command line makes of it.
case_paste_decorative() {
  extra_server="$work/paste-server"
  "$XVFB_SERVER" start "$extra_server" >/dev/null
  use_display "$extra_server"
  write_template "$Mixed" "$Circled"
  write_lines 203606 decorative "$work/pasted"
  (cd "$work" && "$RESTYLE" <pasted >expected) || fail "quillora-restyle failed"
  cmp -s "$work/pasted" "$work/expected" && fail "the alphabet changes nothing in the text"
  start_program
  xdotool mousemove --window "$window" 100 100 click 1
  xdotool type --delay 20 "Seed"
  paste_try "$work/pasted" never "$work/expected"
}

# One alphabet of 32M units (64 MiB): the list shows a prefix of it, restyling takes it whole.
# Its last position that replaces Ⓐ, far past anything the list can show, gives a, which no
# later position replaces: a result restyled with the shown prefix alone would keep Ⓐ.
case_long_entry() {
  extra_server="$work/long-entry-server"
  "$XVFB_SERVER" start "$extra_server" >/dev/null
  use_display "$extra_server"
  python3 -c "
import sys
units = ['Ⓐ'] * (32 * 2**20 - 1)
units[ord('Ⓐ') - 64 + 511 * 65536 - 1] = 'a'
sys.stdout.buffer.write(b'\\xff\\xfe' + ''.join(units).encode('utf-16-le'))" >"$work/template.txt"
  local typed
  for typed in Hello 'Hello!'; do
    printf '%s' "$typed" >"$work/typed"
    # shellcheck disable=SC2094  # reads typed, writes "expected …"
    (cd "$work" && "$RESTYLE" <typed >"expected $typed") || fail "quillora-restyle failed"
  done
  [ "$(cat "$work/expected Hello")" != "ⒶⒶⒶⒶⒶ" ] || fail "the far unit changes nothing"
  start_program
  # Onto the list, which draws its entry, then to the input field.
  keys Tab
  keys Tab Tab
  xdotool type --delay 40 "Hello"
  expect_result "$(cat "$work/expected Hello")" "typed with the long alphabet selected"
  # From the result field, where reading it clicked, back to the list, which is drawn anew,
  # and on to the input field: typing still answers.
  keys shift+Tab shift+Tab shift+Tab Tab Tab ctrl+End
  xdotool type --delay 40 "!"
  expect_result "$(cat "$work/expected Hello!")" "typed after the list was drawn again"
}

# Many long entries (ARGUMENT mixed: 3,000 of 1,100 units of many scripts and emoji; over:
# 3,000 of 1,025 units, one past the longest spoken text), each chosen by its number: End, two
# up on the closed list, one up in the open list; typing answers with the entry chosen.
case_long_entries() {
  python3 -c "
import random, sys
mixed = sys.argv[1] == 'mixed'
units = 1100 if mixed else 1025
ranges = [(0x41, 0x5A), (0x3B1, 0x3C9), (0x430, 0x44F), (0x5D0, 0x5EA), (0x627, 0x64A),
          (0x915, 0x939), (0xE01, 0xE2E), (0x3041, 0x3096), (0x4E00, 0x9FFF), (0xAC00, 0xD7A3),
          (0x1D400, 0x1D6A3), (0x1F300, 0x1F5FF), (0x1F600, 0x1F64F)]
rng = random.Random(3000)
out = [u'\ufeff']
for k in range(3000):
    # What H becomes tells the entries apart.
    line = [chr(0x24B6)] * 7 + [chr(0x4E00 + k)]
    length = 8
    while length < units:
        # Letters are replaced by whole characters, as the clipboard carries no lone half.
        point = rng.randint(*rng.choice(ranges if length >= 58 else ranges[:10])) if mixed else 0x24B6
        width = 2 if point > 0xFFFF else 1
        if length + width <= units:
            line.append(chr(point))
            length += width
    out.append(''.join(line) + '\r\n')
sys.stdout.buffer.write(''.join(out).encode('utf-16-le'))" "$1" >"$work/template.txt"
  start_program
  # An open list follows the pointer: away from it, only the keys choose.
  xdotool mousemove 0 0
  keys Tab End Up Up alt+Down
  expect_list open
  keys Up Return
  # Keys sent while the list still holds the keyboard would go to it: wait until it is gone.
  expect_list close
  keys Tab Tab
  xdotool type --delay 40 "Hello"
  local expected
  expected=$(cd "$work" && "$RESTYLE" -a 2997 -n Hello) || fail "quillora-restyle failed"
  [ "$expected" != Hello ] || fail "the entry changes nothing"
  expect_result "$expected" "typed with entry 2997 chosen"
}

case_no_display() {
  local code=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM='' "$QUILLORA") \
    >"$work/out" 2>"$work/err" || code=$?
  [ "$code" = 1 ] || fail "exit code $code without a display, expected 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
  grep -q "^quillora: " "$work/err" || fail "message: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "wrote to standard output"
  code=0
  # A display number no server has: neither its socket nor its lock file is there.
  local unused=5000
  while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do
    unused=$((unused + 1))
  done
  (cd "$work" && DISPLAY=":$unused" QT_QPA_PLATFORM='' "$QUILLORA") \
    >"$work/out" 2>"$work/err" || code=$?
  [ "$code" = 1 ] || fail "exit code $code with an unreachable display, expected 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
  # A platform Qt itself gives up on, where it would abort.
  code=0
  (cd "$work" && QT_QPA_PLATFORM=no-such-platform "$QUILLORA") >"$work/out" 2>"$work/err" ||
    code=$?
  [ "$code" = 1 ] || fail "exit code $code on a platform that cannot start, expected 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line: $(cat "$work/err")"
  grep -q "^quillora: cannot open the window" "$work/err" || fail "message: $(cat "$work/err")"
}

[ $# -ge 1 ] || { echo "usage: $0 CASE [ARGUMENT]" >&2; exit 2; }
case $1 in
  no_display | small_screen | paste_* | long_entry) ;;
  *) use_display "$XVFB_STATE" ;;
esac
"case_$1" "${@:2}"
echo "ok: $*"
