#!/usr/bin/env bash
# The menu-bar icon under a real tray host at the screen's top right: a click shows the panel
# just below the click point, moved left as far as it must to stand on the screen whole, and
# a second click hides it. Runs on a private virtual display (tests/support/xvfb-session).
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"

fail() {
  echo "tray test: $*" >&2
  if kill -0 "$tray_host" 2>/dev/null; then echo "  the tray host is running" >&2
  else echo "  the tray host has ended" >&2; fi
  if xdotool getdisplaygeometry >/dev/null 2>&1; then echo "  the display $DISPLAY answers" >&2
  else echo "  the display $DISPLAY does not answer" >&2; fi
  sed 's/^/  tray host: /' "$work/trayer.log" >&2
  [ -f "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
  for id in $(xdotool search --name '' 2>/dev/null); do
    echo "  window $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s '\n ' ' ')"
  done >&2
  exit 1
}

# Visible windows titled "Quvel", one "id x y width height" line each.
quvel_windows() {
  for id in $(xdotool search --onlyvisible --name '^Quvel$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "$WINDOW $X $Y $WIDTH $HEIGHT"
  done
}

# Waits until `condition` (a function) succeeds, for up to 45 seconds: CI runs this beside
# the whole suite on two cores.
wait_until() {
  local deadline=$((SECONDS + 45))
  while [ "$SECONDS" -lt "$deadline" ]; do "$1" && return 0; sleep 0.1; done
  return 1
}

# The tray host is up before the program starts, as on a desktop.
trayer --edge top --align right --widthtype request --height 32 --transparent false >"$work/trayer.log" 2>&1 &
tray_host=$!
tray_host_ready() { xdotool search --onlyvisible --class '^trayer$' 2>/dev/null | grep -q .; }
wait_until tray_host_ready || fail "the tray host did not show its panel"
HOME="$work/home" TMPDIR="$work/tmp" "$program" >"$work/program.log" 2>&1 &

# The icon is a small window (not the 10 by 10 one at 10,10); the panel is 340 by 580.
icons() { quvel_windows | awk '$4 <= 64 && $5 <= 64 && !($2 == 10 && $3 == 10)'; }
panels() { quvel_windows | awk '$4 == 340 && $5 == 580'; }

icon_found() { icons | grep -q .; }
wait_until icon_found || fail "no menu-bar icon appeared in the tray"
read -r _ icon_x icon_y icon_w icon_h < <(icons | head -1)
click_x=$((icon_x + icon_w / 2))
click_y=$((icon_y + icon_h / 2))

panel_shown() { panels | grep -q .; }
panel_hidden() { ! panel_shown; }
panel_hidden || fail "the panel is visible before any click"

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# 170 left of the click and 8 below it, unless that would leave the screen: the icon sits at
# the top right, so the panel's right edge then meets the screen's.
want_x=$((click_x - 170))
[ "$want_x" -gt $((screen_w - 340)) ] && want_x=$((screen_w - 340))
want_y=$((click_y + 8))
[ "$want_x" -lt "$((click_x - 170))" ] || fail "the icon at $click_x is not near the right edge of a $screen_w-pixel screen"

xdotool mousemove "$click_x" "$click_y" click 1
wait_until panel_shown || fail "a click on the icon did not show the panel"
read -r _ panel_x panel_y _ _ < <(panels | head -1)
[ "$panel_x" -eq "$want_x" ] && [ "$panel_y" -eq "$want_y" ] ||
  fail "the panel stands at $panel_x,$panel_y, not at $want_x,$want_y (a click at $click_x,$click_y on a $screen_w by $screen_h screen)"
[ "$panel_x" -ge 0 ] && [ $((panel_x + 340)) -le "$screen_w" ] && [ $((panel_y + 580)) -le "$screen_h" ] ||
  fail "the panel at $panel_x,$panel_y does not stand on the $screen_w by $screen_h screen whole"

xdotool mousemove "$click_x" "$click_y" click 1
wait_until panel_hidden || fail "a second click did not hide the panel"
echo "tray test passed: the panel opened whole at $panel_x,$panel_y below a click at $click_x,$click_y and closed again"
