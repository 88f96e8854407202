#!/usr/bin/env bash
# screenshot.sh <program> <picture.png> [seconds]: starts the program on a private Xvfb display
# (1280x1024x24), waits until its window "QUORVEL V2.0" or its message box shows, lets it settle,
# saves the whole screen to <picture.png> and ends the program and the display. Installs xdotool
# and ImageMagick when they are missing.
set -euo pipefail

program=$1
picture=$2
settle=${3:-2}

bash "$(dirname "$0")/install-deps.sh" xdotool imagemagick

# The first free display number from 90.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done

Xvfb ":${display}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

export DISPLAY=":${display}"
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

# Each run gets its own settings and run-time folders.
private=$(mktemp -d)
mkdir -m 0700 "$private/runtime"
XDG_CONFIG_HOME="$private/config" XDG_RUNTIME_DIR="$private/runtime" QT_QPA_PLATFORM=xcb \
  "$program" >/dev/null 2>&1 &
program_pid=$!

timeout 20 xdotool search --sync --onlyvisible --name "QUORVEL" >/dev/null || true
sleep "$settle"
mkdir -p "$(dirname "$picture")"
import -window root "$picture"
rm -rf "$private"
echo "Screenshot saved: $picture"
