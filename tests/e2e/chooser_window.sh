#!/usr/bin/env bash
# The program in a real X window: a copy of clipnest started from another working directory
# shows the chooser, makes its data folder beside itself, opens and closes the about window
# from the keyboard, and ends with exit code 0 on Ctrl+Q. Runs itself under xvfb-run when
# there is no display.
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$1" "$work/clipnest"
mkdir "$work/elsewhere" "$work/config"
export XDG_CONFIG_HOME="$work/config"

fail() { echo "FAIL: $*" >&2; exit 1; }
window_named() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
gone() {  # waits until no visible window has that name
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

cd "$work/elsewhere"
"$work/clipnest" &
pid=$!

chooser=$(window_named "Select Database!") || fail "no chooser window"
[ -d "$work/Put data files here!" ] || fail "data folder not made beside the program"
[ ! -e "$work/elsewhere/Put data files here!" ] || fail "data folder made in the working directory"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
[ "$WIDTH" -eq 315 ] && [ "$HEIGHT" -gt 373 ] || fail "chooser is ${WIDTH}x${HEIGHT}"

xdotool windowfocus --sync "$chooser"
xdotool mousemove --window "$chooser" 97 8 click 1  # the "Help" menu
sleep 0.5
xdotool mousemove --window "$chooser" 140 29 click 1  # its item "About Clipnest!"
about=$(window_named "About Clipnest!") || fail "About did not open the about window"
xdotool key ctrl+q  # the modal about window blocks the chooser's menu
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "program ended while the about window was open"
xdotool windowfocus --sync "$about"
xdotool key Return
gone "About Clipnest!" || fail "OK! did not close the about window"

xdotool windowfocus --sync "$chooser"
xdotool key ctrl+q
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "program ended with $status"
echo "chooser window: ok"
