#!/usr/bin/env bash
# Walks the app's routes with the keyboard alone in a virtual X screen and saves a screenshot
# after each step, to look at focus rings and dialogs by eye at one window size.
#
#   tools/key_walk_shots.sh [WIDTHxHEIGHT] [out-dir] [port]
#
# WALK_LOCALE=en (or de, ar) starts the app in that language instead of Turkish.
# WALK_MINI_ONLY=1 goes from the sign-in straight to the last block, every page beside the mini
# player, whose routes hold at every size: the walk for 640x480 and 1024x600, where the other
# blocks' key routes do not hold.
#
# Needs a build in build/ (./dev test or ./dev run), Xvfb, xdotool, ImageMagick and ffmpeg.
# Starts tools/stand_in_panel.py on 127.0.0.1:<port> and the app with a fresh home folder, adds
# the panel by keys, then walks the steps below. The shots are named <nn>-<step>.png.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE=${1:-1280x720}
OUT=${2:-shots-$SIZE}
PORT=${3:-24758}
APP=${ORVANE_APP:-build/orvane}
STEP_WAIT=${STEP_WAIT:-0.8}

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
WORK=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# WALK_DISPLAY=:N uses that display; else a free display number of our own.
if [ -n "${WALK_DISPLAY:-}" ]; then
  export DISPLAY="$WALK_DISPLAY"
else
  display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  export DISPLAY=":$display"
fi
Xvfb "$DISPLAY" -screen 0 "${SIZE}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
python3 tools/stand_in_panel.py --port "$PORT" --media "$WORK/media" --verbose >"$WORK/panel.log" 2>&1 &
pids+=($!)
# The panel makes its clips first; on a busy machine that takes a while, and a sign-in before it
# listens falls back to a plain list.
for _ in $(seq 600); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.5
done

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_CACHE_HOME="$WORK/home/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [ -n "${WALK_LOCALE:-}" ]; then
  mkdir -p "$XDG_CONFIG_HOME/Orvane/Orvane"
  printf '{"locale":"%s"}\n' "$WALK_LOCALE" >"$XDG_CONFIG_HOME/Orvane/Orvane/preferences.json"
fi
"$APP" >"$WORK/app.log" 2>&1 &
pids+=($!)

for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "${window:-}" ] || { echo "the window did not open" >&2; cat "$WORK/app.log" >&2; exit 1; }
# Without a window manager the window keeps its own size: make it fill the screen.
xdotool windowmove "$window" 0 0 windowsize "$window" "${SIZE%x*}" "${SIZE#*x}"
xdotool windowfocus "$window"
# The pointer rests in a corner, where it hovers over nothing.
xdotool mousemove "${SIZE%x*}" "${SIZE#*x}"

n=0
# shot NAME [SECONDS]: waits, then saves the screen.
shot() {
  sleep "${2:-$STEP_WAIT}"
  n=$((n + 1))
  import -window root "$OUT/$(printf '%03d' "$n")-$1.png"
}
# answered PATTERN...: waits, at most a minute, until the panel has answered a request matching
# each pattern (a sign-in takes longer on a busy machine).
answered() {
  for _ in $(seq 300); do
    local all=1
    for p in "$@"; do grep -Eq -- "$p" "$WORK/panel.log" || all=0; done
    [ "$all" = 1 ] && return 0
    sleep 0.2
  done
  echo "the panel was not asked for: $*" >&2
}
# keys KEY...: presses the keys one after another.
keys() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.25
  done
}

# The splash first, then the chooser with its add card.
shot chooser 8
# Add a profile: the chooser's add card, the Xtream method, a get.php link in the server field
# (it fills in the user and password), then down the user, password and scan rows to the
# connect button.
keys Return
shot onboarding 1.5
keys Down Down
shot onboarding-xtream-focused
keys Return
shot xtream-form 1.5
xdotool type --delay 5 "http://127.0.0.1:$PORT/get.php?username=demo&password=demo"
keys Down Down Down Down
shot xtream-connect
keys Return
answered 'action=get_live_streams' 'action=get_vod_streams' 'action=get_series[ &]'
shot home-hub 3
if [ -z "${WALK_MINI_ONLY:-}" ]; then

# The hub opens on the live door: the doors, the header above them, the actions below.
keys Right
shot hub-movies-door
keys Right Up
shot hub-header
keys Down
shot hub-series-door
keys Down
shot hub-settings-action
keys Left Left
shot hub-favourites-action
keys Up
shot hub-live-door

# Live TV, the channel-list sheet and back.
keys Return
shot live 3
keys Down
shot live-channel-row
keys Escape
shot live-back-to-hub 1.5

# Movies and series.
keys Right Return
shot movies 3
keys Right Right Down
shot movies-grid
keys Escape
keys Right Return
shot series 3
keys Escape

# Search from the header (the series door had the focus; Up lands on the bell).
keys Up Right
shot hub-search-button
keys Return
shot search 1.5
xdotool type --delay 20 "atlas"
shot search-typed 1.5
keys Down
shot search-first-row
keys Escape
shot search-closed 1.5
keys Escape
shot back-on-the-hub 1.5

# Settings from the actions row, under the series door: the page, the rail and its brand
# tile, the page's controls one by one, and back home.
keys Down Down
shot hub-settings-action
keys Return
shot settings 2
keys Left
shot settings-rail
keys Up Up Up Up Up Up
shot settings-rail-brand
keys Right
shot settings-back-in-page
for _ in 1 2 3 4 5 6; do keys Down; done
shot settings-down-6
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do keys Down; done
shot settings-down-18
keys Escape
shot settings-left 1.5

# Favourites from the actions row.
keys Left Left
shot hub-favourites-action
keys Return
shot favourites 2
keys Escape
shot favourites-left 1.5

# The player from the live page's first row, its controls, a typed channel number, and back
# to the hub.
keys Up
shot hub-live-door-again
keys Return
shot live-again 3
keys Return
shot player 5
keys Return
shot player-controls
keys 3
shot player-digit 0.4
sleep 3
keys Escape
shot leaving-player 2
keys Escape
shot live-left 1.5

# The chooser from the header's back button (it opens on its own back button), the active
# profile's card below it, the card's remove button and its dialog.
keys Up
shot hub-back-button
keys Return
shot chooser-again 2
keys Down
shot chooser-card
keys Up
shot chooser-remove-button
keys Return
shot remove-dialog
keys Right
shot remove-dialog-right
keys Left
shot remove-dialog-left
keys Escape
shot remove-dialog-closed

# ---- Block two: where the keys land after an action, the undo notices, the jump pills, a
# language change, the sign-in forms and the phone portal.

# The chooser's card chosen by keys: the hub opens on its live door, whatever it had before.
keys Down
shot chooser-card-again
keys Return
shot hub-after-choice 4

# A continue tile removed with Delete: the undo holds the keys with its ring; Return puts the
# tile back and the keys on it; removed again and closed with Escape, the keys go to what now
# stands in its place.
keys Down Down
shot hub-continue-tile
keys Delete
shot hub-undo-notice 0.4
keys Return
shot hub-undone
keys Delete
sleep 0.4
keys Escape
shot hub-notice-escaped

# Settings from the hub's settings action: the display pill takes the keys to the language
# chips; English is chosen and the keys stay on its chip. The rest is walked in English.
keys Up Right Right
shot hub-settings-action-again
keys Return
shot settings-again 2
keys Down Down
shot settings-display-pill
keys Return
shot settings-display-section 1.5
keys Right Return
shot settings-english 2

# The playlist row's ×: one key removes the only profile (the onboarding opens), the undo holds
# the keys, Return brings the profile back and the keys onto the ×. Up walks back over the
# language chips and the two buttons under the list to the row; its × lies right of it.
keys Up Up Up Up Up
shot settings-playlist-row
keys Right
shot settings-playlist-remove
keys Return
shot profile-removed-undo 0.8
keys Return
shot profile-restored 3

# The add-playlist page from the settings button under the list: Down from its back button
# lands on the first card.
keys Down Down
shot settings-add-playlist
keys Return
shot add-playlist 1.5
keys Up
shot add-playlist-back
keys Down
shot add-playlist-first-card

# The phone portal: its copy button holds the keys, Up reaches back.
keys Down Return
shot portal 2
keys Up
shot portal-back
keys Down
shot portal-copy
keys Escape
shot portal-left 1.5

# The Xtream form from its server field, row by row down to the connect button, and a connect
# to a closed port that fails: the keys go to the connect button.
keys Down Return
shot xtream-form-again 1.5
for step in user password qr-button connect; do
  keys Down
  shot "xtream-row-$step" 0.5
done
keys Up Up Up Up
xdotool type --delay 5 "http://127.0.0.1:1"
keys Down
xdotool type --delay 5 "x"
keys Down
xdotool type --delay 5 "x"
keys Down Down Return
shot xtream-failed 6
# Back out of the form and the add-playlist page to settings, for the block below.
keys Escape Escape
shot forms-left 1.5

fi

# ---- Keys act where they went down, layers answer Escape, and the live page follows the size.
# hold KEY [SECONDS]: holds the key down (the X server repeats it) in one go, so that a key
# without a key code of its own (the remote's select key) keeps the one it was given.
hold() {
  xdotool keydown "$1" sleep "${2:-1.5}" keyup "$1"
  sleep 0.25
}
# resize W H: the window to that size, wherever its native window went.
resize() {
  window=$(xdotool search --onlyvisible --name '^Orvane$' | head -1)
  xdotool windowsize "$window" "$1" "$2"
}
# to_live_door: back to the hub from the pages above it, then up to its header's back button
# and down onto the live door, from wherever the hub's focus was.
to_live_door() {
  keys Escape Escape
  sleep 1
  keys Up Up Up Left Left Left Down
}
# rail_item DOWNS: settings from the hub's actions row, then the rail's brand tile at its top and
# the item that many below the live tab.
rail_item() {
  keys Down Right Right Return
  sleep 3
  keys Left Up Up Up Up Up Up Down
  for _ in $(seq "$1"); do keys Down; done
}

if [ -z "${WALK_MINI_ONLY:-}" ]; then
to_live_door
shot keys-hub-live-door
# A held Return opens the live page; its repeats and release play nothing there.
hold Return
shot keys-held-return-live 2
# The live page laid out for each size in turn.
resize 640 480
shot keys-live-640x480 1.5
resize "${SIZE%x*}" "${SIZE#*x}"
shot keys-live-back-to-size 1.5
# The remote's select key held on the live door.
to_live_door
hold XF86Select
shot keys-held-select-live 2
# A tap on the first row plays it; Escape leaves it in the mini player.
keys Return
shot keys-player 5
keys Escape
shot keys-mini-player 2
# The rail's live and favourites tabs, from settings, each held.
to_live_door
rail_item 0
shot keys-rail-live-tab
hold Return
shot keys-rail-held-live 2
to_live_door
rail_item 3
shot keys-rail-favourites-tab
hold Return
shot keys-rail-held-favourites 2
# History from the rail: its clear question dims the mini player too.
to_live_door
rail_item 8
shot keys-rail-history
keys Return
shot keys-history 2
keys Return
shot keys-history-clear-dialog-over-mini 1
keys Escape
# Selection by the Delete key, then Escape ends it before it leaves the page.
keys Down Delete
shot keys-history-selecting
keys Escape
shot keys-history-selection-ended
keys Escape
shot keys-history-left 1.5

# ---- With the mini player still showing: nothing takes the keys under its card, undo and modes.
# The hub's action row stays clear of the card: its right button takes the keys. Down from it
# lands in sight: where the card covers the strip's end (1280x720) on the card's own controls,
# else on the strip's see-all link; Up comes back. Right from the header's right-most button is
# the card's close button, and Up from there a control in sight. (A key in the card must not be
# Escape here: from the card, Back closes it.)
to_live_door
keys Down Right Right
shot mini-hub-settings-action
keys Down
shot mini-hub-down-from-settings-action
keys Up
shot mini-hub-up-again
keys Up Up Right Right Right
shot mini-hub-right-to-the-card
keys Up
shot mini-hub-up-from-the-close
# Settings beside the card: Down walks the jump pills to the active playlist row, whose remove
# button Right reaches in sight.
to_live_door
keys Down Right Right Return
sleep 2
for _ in 1 2 3 4 5 6 7; do keys Down; done
shot mini-settings-playlist-row 0.5
keys Right
shot mini-settings-right 0.5
# The rail's brand tile: Up stays on it. Settings gives the keys back where they were (the ×),
# so Left goes twice through the row to the rail.
to_live_door
keys Down Right Right Return
sleep 3
keys Left Left Left Up Up Up Up Up Up Up Up
shot rail-brand-up
# The live list: a row's heart by keys, then a held OK on the next row plays it (a second
# channel for the history below).
to_live_door
keys Return
sleep 3
shot live-row
keys Right
shot live-row-heart
keys Return
shot live-row-heart-pressed
keys Left
shot live-row-back-on-card
keys Down
hold Return 1.2
shot live-row-held-plays 4
keys Escape
sleep 2
# History: a row's remove button, its undo, and the ring on the entry it put back.
to_live_door
rail_item 8
keys Return
sleep 2
keys Down Down
shot history-second-row
keys Right
shot history-remove-button
keys Return
shot history-undo-notice 0.4
keys Return
shot history-undone
# Favourites (the heart above made one): the header's edit button, the edit mode, then Escape
# ends it before leaving. The page opens on its back button.
to_live_door
rail_item 3
keys Return
sleep 2
keys Right
shot favourites-header
keys Return
shot favourites-editing
keys Escape
shot favourites-edit-ended
keys Escape
shot favourites-left 1.5
# Settings: the profile's remove button, then nothing pressed for 6 s: the undo still holds the
# keys; Return puts the profile back.
to_live_door
keys Down Right Right Return
sleep 2
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Right
shot settings-profile-remove
keys Return
shot settings-undo-notice 0.5
sleep 6
shot settings-undo-after-6s
keys Return
shot settings-undo-restored 3

fi

# ---- Every page beside the mini player, at any size: each page as it opens with the card
# showing, then a few keys into it. Where the card would hide the control with the keys, it
# moves off it; the undo notice takes the keys clear of it. Each page is reached afresh from the
# hub by moves that end the same way at every size, wherever the card has gone: Up and Left stop
# at the hub's header and its back button, Left at the settings page's rail, and Up at the
# rail's brand tile. Back leads from a page to the hub; it is never pressed on the
# hub itself, where it would leave for the profiles.
# page NAME KEYS...: a shot of the page as it opened, then one after each key.
page() {
  local name=$1
  shift
  shot "mini-$name" 2
  local i=0
  for k in "$@"; do
    i=$((i + 1))
    keys "$k"
    shot "mini-$name-$i-$k" 0.5
  done
}
# The hub's header corner (its back button and wordmark, the same pixels at every size, under
# the offline strip), as cut from a shot.
corner() {
  convert "$1" -crop 210x70+0+34 +repage "$2"
}
# on_hub: the screen's header corner is the hub's, as it was when the hub first showed.
on_hub() {
  import -window root "$WORK/now.png"
  corner "$WORK/now.png" "$WORK/now-corner.png"
  local error
  error=$(compare -metric RMSE "$WORK/hub-corner.png" "$WORK/now-corner.png" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/')
  awk -v e="$error" 'BEGIN { exit !(e < 0.1) }'
}
# card_shown: the mini player's picture (the panel's test pattern, its magenta bar) is on screen.
card_shown() {
  local pixels
  pixels=$(import -window root png:- | convert png:- -fuzz 6% -fill black +opaque '#FE27FF' \
    -colorspace gray -threshold 10% -format '%[fx:int(mean*w*h)]' info:)
  [ "$pixels" -gt 500 ]
}
# to_hub: Back until the hub shows. From the card's buttons Back first moves the ring to its close
# button and then closes it: Left and Up first lead out of the card wherever it sits but the top
# left corner, and mini_ready plays a channel again when it was closed all the same.
to_hub() {
  on_hub && return 0
  keys Left Left Up Up
  for _ in 1 2 3 4 5 6; do
    on_hub && return 0
    keys Escape
    sleep 1.5
  done
  on_hub || echo "the hub was not reached after $1" >&2
}
# hub_door: from anywhere on the hub, up to its header, left to its back button, down onto the
# live door.
hub_door() {
  keys Up Up Up Up Left Left Left Left Down
}
# play_small: a channel from the live page's first row, shown small; the live page stays.
play_small() {
  keys Return
  sleep 3
  keys Return
  sleep 5
  keys Escape
  sleep 1.5
}
# mini_ready NAME: back on the hub with the mini player showing; says so when the keys of the
# page NAME closed it, and plays a channel again.
mini_ready() {
  to_hub "$1"
  card_shown && return 0
  echo "the mini player was closed by the keys on $1; played again" >&2
  hub_door
  play_small
  to_hub "$1"
}
# hub_settings: settings from the hub's actions row, under the live door. The page keeps the
# keys where they were when it was last left.
hub_settings() {
  hub_door
  keys Down Right Right Return
  sleep 3
}
# rail DOWNS: from wherever the settings page kept the keys, left to its rail, up to the rail's
# brand tile, then the entry that many below it (1 live, 2 movies, 3 series, 4 favourites,
# 5 settings, 6 search, 7 guide, 8 multiview, 9 history, 10 watchlist), opened.
rail() {
  keys Left Left Left Left Left Left Left Left
  keys Up Up Up Up Up Up Up Up Up Up Up Up Up Up
  for _ in $(seq "$1"); do keys Down; done
  keys Return
  sleep 2
}

if [ -z "${WALK_MINI_ONLY:-}" ]; then
  # The blocks above end on the settings page.
  keys Escape
  sleep 1.5
fi
import -window root "$WORK/hub.png"
corner "$WORK/hub.png" "$WORK/hub-corner.png"
hub_door
play_small
# The heart of the third row: a favourite for the favourites page.
page live Down Down Right Return Left Down Right Left
mini_ready live
page hub Right Right Down Down Left Left Down Right Up
mini_ready hub
keys Up Up Up Up Left Left Left Left Right
shot mini-hub-bell 0.5
keys Return
page notifications Down Up Down Down Up
mini_ready notifications
hub_settings
page settings Down Down Down Down Down Down Down Right Down Down Down Down
mini_ready settings
# The tabs keep the keys where they were when last left: each walk starts from the page's back
# button, at the top left, then goes down into the packs and right along the grid.
for item in 2:movies 3:series 4:favourites; do
  hub_settings
  rail "${item%%:*}"
  keys Up Up Up Up Left Left Left Left
  page "${item#*:}" Down Right Right Right Right Down Right Down Left
  mini_ready "${item#*:}"
done
# The movies grid's first film, its details page and its similar films.
hub_settings
rail 2
keys Up Up Up Up Left Left Left Left Down Right Return
page details Down Down Right Right Right Down Right
mini_ready details
for item in 9:history 10:watchlist; do
  hub_settings
  rail "${item%%:*}"
  page "${item#*:}" Down Down Right Down Right Right Down
  mini_ready "${item#*:}"
done
# History: a row's remove button and its undo notice, then the undo.
hub_settings
rail 9
keys Down Right Return
shot mini-history-undo-notice 0.5
keys Return
shot mini-history-undone
mini_ready history-undo
# Search from the rail, a few letters, and into the results.
hub_settings
rail 6
xdotool type --delay 20 "atlas"
page search Down Right Right Down
mini_ready search

echo "saved $n shots in $OUT"
