#!/usr/bin/env bash
# Runs atspi_test.py on a private X server inside a D-Bus session of its own, whose
# accessibility bus D-Bus starts on first use. Exit code 77 (a skip) only when no such bus can
# be started here; every other problem fails.
# Usage: atspi-session.sh PROGRAM    Environment: XVFB_SERVER (xvfb-server.sh)
set -euo pipefail
program=$1
here=$(dirname "$0")
work=$(mktemp -d)
# D-Bus, AT-SPI and dconf keep their files under HOME: the case's own, not the user's.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
trap '"$XVFB_SERVER" stop "$work/xvfb" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

skip() { echo "SKIP: $*" >&2; exit 77; }

command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (Debian dbus-bin)"
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import pyatspi' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "FAIL: no python3 with pyatspi (Debian python3-pyatspi)" >&2; exit 1; }

"$XVFB_SERVER" start "$work/xvfb" >/dev/null
DISPLAY=":$(cat "$work/xvfb/display")"
export DISPLAY
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# Inside the session: is there an accessibility bus to be had, then the test itself.
# shellcheck disable=SC2016  # the inner shell expands its own arguments
dbus-run-session -- bash -c '
  if ! timeout 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    echo "SKIP: no AT-SPI bus can be started in a D-Bus session here (at-spi2-core)" >&2
    exit 77
  fi
  exec "$0" "$1" "$2"
' "$python" "$here/atspi_test.py" "$program" 2> >(grep -v -e "Failed to set fd limit" -e "Activating service" -e "Successfully activated" >&2)
