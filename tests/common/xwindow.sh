# shellcheck shell=bash
# Driving the window program on an X server as a user would, for the suites that source this.
# The sourcing script provides `fail MESSAGE` and the variables `work` (its private folder),
# `pid` and `window` (set here for the program it starts).
# shellcheck disable=SC2154  # work is the sourcing script's

# Starts PROGRAM in FOLDER, its output in $work/out and $work/err, and waits until its window
# has the keyboard focus.
start_window_program() {
  (cd "$1" && exec "$2") >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 100); do
    # This program's window only: the one of the program before may still be on the display
    # for a moment after that program ended.
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Quillora$' 2>/dev/null |
      head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$2 ended before its window showed"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled Quillora appeared"
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$window" ] && return 0
    sleep 0.1
  done
  fail "the window never got the keyboard focus"
}

keys() { xdotool key --delay 40 "$@"; }

# Clicks into the field at (x, y) of the window and prints its whole text, copied through the
# clipboard.
read_field() {
  local sentinel="nothing copied yet $RANDOM"
  printf '%s' "$sentinel" | xclip -selection clipboard -i -loops 1 >/dev/null 2>&1 &
  for _ in $(seq 50); do
    [ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)" = "$sentinel" ] && break
    sleep 0.1
  done
  xdotool mousemove --window "$window" "$1" "$2" click 1
  keys ctrl+a ctrl+c
  local text
  for _ in $(seq 100); do
    text=$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)
    if [ "$text" != "$sentinel" ]; then
      printf '%s' "$text"
      return 0
    fi
    sleep 0.1
  done
  fail "nothing was copied from the field at $1,$2"
}

read_result() { read_field 320 360; }
