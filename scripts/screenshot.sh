#!/usr/bin/env bash
# screenshot.sh <program> <picture.png> [seconds]: starts the program on a private Xvfb display
# (1280x1024x24), waits until its window "QUORVEL V2.0" or its message box shows, lets it settle,
# saves the whole screen to <picture.png> and ends the program and the display. When the main
# window came up it first starts a folder conversion of generated songs through the menu and saves
# folder_confirmation.png (the confirmation dialog) and folder_converting.png (the running folder
# conversion with its Cancel button) beside <picture.png>; it ends with status 1 when those could
# not be taken. Installs xdotool and ImageMagick when they are missing.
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

# On a busy machine the program may take a while to come up.
timeout 60 xdotool search --sync --onlyvisible --name "QUORVEL" >/dev/null || true
sleep "$settle"
mkdir -p "$(dirname "$picture")"
import -window root "$picture"
echo "Screenshot saved: $picture"

# write_song <path> <notes>: a format-0 song, 480 ticks a quarter, whose MIDI channel 1 plays
# <notes> notes on a fingered bass.
write_song() {
  local path=$1 notes=$2 events="" i
  for ((i = 0; i < notes; i++)); do events+='\x00\x90\x28\x64\x60\x80\x28\x40'; done
  local length=$((7 + 3 + 8 * notes + 4))
  {
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk'
    printf "$(printf '\\x%02x' $((length >> 24 & 255)) $((length >> 16 & 255)) $((length >> 8 & 255)) $((length & 255)))"
    printf '\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x21'
    printf "$events"
    printf '\x00\xff\x2f\x00'
  } >"$path"
}

# visible <title regex> <seconds>: waits until a window of that title shows; false when none did.
visible() {
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1
}

# A folder conversion through File > Convert Folder...: the folder typed into the folder dialog,
# the confirmation, then the run, caught while its title counts the files. Every step waits for
# the window it leads to and tries again when a key went astray: on a busy machine the menu may
# open after the key meant for it, and the folder field's completion list may take the first
# Return.
folder_run() {
  local window dir attempt
  dir=$(dirname "$picture")
  window=$(xdotool search --onlyvisible --name "^QUORVEL V2.0$" | head -1)
  [ -n "$window" ] || return 0  # a message box instead of the window: nothing to convert
  mkdir "$private/songs"
  write_song "$private/songs/song01.mid" 4000
  for i in $(seq -w 2 40); do cp "$private/songs/song01.mid" "$private/songs/song$i.mid"; done
  for attempt in 1 2 3 4 5; do
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" alt+f
    sleep 1
    xdotool key f
    visible "^Folder$" 10 && break
    xdotool key Escape
    [ "$attempt" -lt 5 ] || return 1
  done
  sleep 1
  xdotool type --delay 10 "$private/songs"
  sleep 1
  for attempt in 1 2 3 4 5; do
    visible "^Folder$" 1 || break
    xdotool key Return
    visible "^Confirmation$" 5 && break
    [ "$attempt" -lt 5 ] || return 1
  done
  visible "^Confirmation$" 10 || return 1
  sleep 1
  import -window root "$dir/folder_confirmation.png"
  echo "Screenshot saved: $dir/folder_confirmation.png"
  for attempt in 1 2 3; do
    xdotool key Return
    visible '\([0-9]+/[0-9]+\)' 60 && break
    visible "^Confirmation$" 1 || return 1
  done
  sleep 1
  import -window root "$dir/folder_converting.png"
  echo "Screenshot saved: $dir/folder_converting.png"
}
status=0
folder_run || { echo "The folder conversion did not show as expected; no pictures of it."; status=1; }
# The program may still be writing into the songs folder: it ends before the folder goes.
if [ -n "$program_pid" ]; then
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
fi
rm -rf "$private"
exit $status
