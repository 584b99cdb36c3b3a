#!/usr/bin/env bash
# Runs the application in its sandboxed demo: a fresh working directory laid out like
# the installation, no host command ever run. With a display it opens the window;
# without one it runs under Xvfb and saves a screenshot every few seconds.
#   bash tools/demo.sh [seconds]      (default 150; Ctrl-C stops it earlier)
# The seconds count from the program's window's appearance; the scripted flow, if it
# takes longer, runs to its end. Its steps wait for what the program does, each wait
# bounded, and at the end the steps not reached and the waits that ran out are named.
# The machine's I/O board is the simulated board (build/tools/iosim) on a pseudo-terminal,
# linked where the application looks for its serial port (sandbox/dev/ttyS<n>). While the
# demo runs, send it line commands from another terminal, e.g.
#   echo "in 0x001" > demo-run/sandbox/iosim.in     (input 0, mould open)
#   echo silent > demo-run/sandbox/iosim.in         (the board goes quiet: link lost after 5 s)
# and read what it holds in demo-run/sandbox/iosim.log.
# The plant network link is switched on and served by the simulated plant client
# (build/tools/plantsim) on a free port; what it receives is in
# demo-run/sandbox/plantsim.log, and it takes line commands too, e.g.
#   echo "mode silent" > demo-run/sandbox/plantsim.in   (no acknowledgements, no heartbeat)
# The cameras are two simulated cameras (build/tools/camsim) showing a moulding;
# unplug one, stall it or bring it back with e.g.
#   echo "unplug 2" >> demo-run/sandbox/camsim/commands      (also: replug 2, stall 1, resume 1)
# A lost camera holds the clamp output and is recorded; the cameras reopen once it is back.
# The demo runs machine cycles by itself: OK cycles on input 0 (mould open), then the
# cameras see a foreign object ("show all 2") and the cycle stops with the alarm and the
# region editor open on it; camera 1's alarm image is added as a template, the mould is
# cleared ("show all 1") and the editor's re-detection recovers; a region is drawn and
# saved in the editor opened from the button bar, then OK cycles again. Pictures of an
# OK cycle, the alarm and the editor go with the screenshots, and at the end the
# statistics and cycle-time stores and the newest record lines are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-150}
top=$PWD

bash tools/setup.sh
# Everything the tests build too (the demo runs many of the tools); MOULD_JOBS caps the
# build's parallelism on a machine shared with other builds, as for the test command.
jobs="${MOULD_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

run_dir=$top/demo-run
shots=$top/demo-screenshots
rm -rf "$run_dir" "$shots"
work=$(mktemp -d)
# The pictures a tool draws: those in the folder after it ran and not before.
mark_pictures() { ls "$shots" | sort >"$work/pictures-before"; }
new_pictures() { ls "$shots" | sort | comm -13 "$work/pictures-before" - | grep -c '\.png$' || true; }
cp -r build/layout "$run_dir"
# The demo's panel is Xvfb's 1024x768 screen: its installation draws the help pages at
# that size.
QT_QPA_PLATFORM=offscreen build/tools/drawhelp "$run_dir" 1024x768
# The program lives beside its files, as on the panel (its message log goes below it).
cp build/mould "$run_dir/"
mkdir -p "$shots"

# A scripted removable disk (the sandbox's blkid answer): the image store copies NG
# images onto it by day and the cycle-time viewer exports to it (pictures of the viewer
# and its dialog go with the screenshots). The disk stays inserted for the program.
(unset MOULD_PANEL; QT_QPA_PLATFORM=offscreen build/tools/diskdemo "$run_dir" "$shots" 2>/dev/null) ||
  echo "disk demo failed"

# Two production days of simulated cycles counted in the hourly statistics, the
# statistics screen opened on them (pictures of its tabs in both screen classes) and its
# workbook exported to the scripted disk.
(unset MOULD_PANEL; QT_QPA_PLATFORM=offscreen build/tools/statsdemo "$run_dir" "$shots" 2>/dev/null) ||
  echo "statistics demo failed"

# Result statistics on (system6, tenth value), so that the program counts its cycles
# into those days and its statistics button opens the screen.
system6=$(sqlite3 "$run_dir/PARAM.db" "select value from sysparam where name='system6'" | awk '{$10=1; print}')
sqlite3 "$run_dir/PARAM.db" "update sysparam set value='$system6' where name='system6'"

# The sandbox: never the panel, whatever the caller's environment says.
unset MOULD_PANEL

# Pictures of the interface kit: every widget and box, both screen classes, three languages.
mark_pictures
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/gallery" --shots "$shots" >/dev/null) ||
  echo "the kit gallery could not draw its pictures"
echo "kit gallery: $(new_pictures) pictures in $shots (run build/tools/gallery in $run_dir to use it)"

# A camera view on a judged NG mould (alarm with its red defect marks, template view) and
# its NG result image, both screen classes. Then region editing on the template by
# scripted touches: a rectangle dragged open, its parameter panel, and the preview
# marking a chip as its grey bound moves.
mark_pictures
build/tools/viewshots/viewshots "$shots" >/dev/null 2>&1 || echo "the camera view pictures could not be drawn"
echo "camera view pictures: $(new_pictures) in $shots"

# The settings screen's six pages in both layouts (1920x1080 and 1024x768), its Common page
# in Chinese, and the camera page's simple display; in multi-detection the Common and IO
# pages and the I/O mapping, terminal-name and cavity-name screens; the hardware display
# over description files of our own (the program reads them too), the camera reordering
# screen with three cameras and the help screen's alarm page.
# A confirmed change (a delay and camera 1's exposure) shows its question and records
# one line. The network page over a fixture panel shows its cards and a connection test.
# Two more changes go into the demo's record file, a parameter group is backed up from
# the Advanced page (the program then starts on it) and the Op-Record page shows today's
# lines.
cp tools/settingsshots/fixtures/conf.txt tools/settingsshots/fixtures/confnext.txt "$run_dir/"
mark_pictures
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/settingsshots" "$shots" >"$run_dir/settingsshots.log") ||
  echo "the settings screen pictures could not be drawn"
echo "settings screen pictures: $(new_pictures) in $shots"
grep '^record: ' "$run_dir/settingsshots.log" || true

# The program runs until the script ends it (its orderly end, as on a stop by the
# system): the seconds count from its window's appearance, not from its start.
unset MOULD_RUN_MS

# Two simulated cameras showing a moulding where the vendor libraries are looked up, and
# the machine's mould stage watched on both: 20 regions each over Xvfb's 1024x768 screen,
# trained from stored templates, judged 5.0 s after input 0 (the delay leaves the camera
# loss below time to come inside it, however slowly a loaded machine lets the script
# see the cycle's start). Each camera serves a good moulding (image 1) and one with a
# foreign object in its first region (image 2).
build/tools/cycleinstall/cycleinstall "$run_dir" 2 1024x768 50
echo "simulated cameras: two at 1280x1024 (commands: $run_dir/sandbox/camsim/commands)"

# The regions are shown outside the stage results too (system7 as a new panel makes it,
# with the region display on).
sqlite3 "$run_dir/PARAM.db" "delete from sysparam where name='system7';
  insert into sysparam values('system7', '0 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0 0');"
# The pan/zoom buttons are offered (image adjustment on, system10's nineteenth value).
sqlite3 "$run_dir/PARAM.db" "delete from sysparam where name='system10';
  insert into sysparam values('system10', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0');"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  [ -d "$run_dir/sandbox" ] && "$top/build/tools/plantsim" --release-shared "$run_dir/sandbox" || true
}
trap cleanup EXIT
trap 'echo; echo "stopped"; exit 0' INT TERM

# The board's port is the first value of the system7 row (0 while the row is not there).
port=$(sqlite3 "$run_dir/PARAM.db" "select value from sysparam where name='system7'" 2>/dev/null | awk '{print $1}')
mkdir -p "$run_dir/sandbox"
mkfifo "$run_dir/sandbox/iosim.in"
exec 7<>"$run_dir/sandbox/iosim.in"  # held open: the board never sees the end of its input
(cd "$run_dir" && exec "$top/build/tools/iosim" --link "/dev/ttyS${port:-0}" <sandbox/iosim.in >sandbox/iosim.log 2>&1) &
pids+=($!)
for _ in $(seq 600); do grep -q '^link ' "$run_dir/sandbox/iosim.log" 2>/dev/null && break; sleep 0.1; done
echo "simulated I/O board: $(tr '\n' ' ' <"$run_dir/sandbox/iosim.log")(commands: $run_dir/sandbox/iosim.in)"

# The plant link: switched on in the settings, on a port no other program holds,
# sharing both cameras' views in shared memory (video type 2); the client saves a shared
# frame of each camera as demo-run/sandbox/frame-<camera>.png every few seconds. The
# segments' keys are the sandbox folder's, and the demo removes them at its end.
sqlite3 "$run_dir/PARAM.db" "delete from sysparam where name='CntNet'; insert into sysparam values('CntNet', '1 2 3 0 0 4 5000 42');"
link_port=$(build/tools/plantsim --free-port)
export MOULD_CNT_PORT=$link_port
mkfifo "$run_dir/sandbox/plantsim.in"
exec 8<>"$run_dir/sandbox/plantsim.in"
(cd "$run_dir" && exec "$top/build/tools/plantsim" --port "$link_port" --heart-ms 20000 --frames sandbox --frame-ms 3000 <sandbox/plantsim.in >sandbox/plantsim.log 2>&1) &
pids+=($!)
# The network extras dialog as the network page will open it, against a simulated plant
# client of its own: products and reminders from the client, the servers, port state.
mark_pictures
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/netextras" --plantsim "$top/build/tools/plantsim" \
  --shots "$shots" >/dev/null 2>&1) || echo "the network extras dialog could not draw its pages"
echo "network extras dialog: $(new_pictures) pictures in $shots"
echo "simulated plant client on 127.0.0.1:$link_port (received messages: $run_dir/sandbox/plantsim.log, commands: $run_dir/sandbox/plantsim.in)"

if [ -z "${DISPLAY:-}" ]; then
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 600); do [ -s "$fdfile" ] && break; sleep 0.1; done
  [ -s "$fdfile" ] || { echo "Xvfb did not start within 60 s"; exit 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  headless=1
  echo "no display: running under Xvfb on $DISPLAY, screenshots in $shots"
else
  headless=0
fi
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

(cd "$run_dir" && exec ./mould) &
app=$!
launched=$SECONDS
pids+=($app)
echo "working directory: $run_dir (host commands it did not run: $run_dir/sandbox/host-commands.log)"

# What the scripted steps met goes into one file, read at the end: "shot <name>" for each
# picture taken, "late <what>" for a wait that ran out, "never <name> (<what>)" for a step
# whose screen or outcome did not come (no picture is taken under its name then), "blank
# <name>" for a picture of an empty screen, "missing <name>" for one the screen could not
# be grabbed for, and "pixels <what>: <n>" for what a screen check counted.
steps_log=$run_dir/demo-steps.log
: >"$steps_log"
note() { echo "$1" >>"$steps_log"; }
alive() { kill -0 "$app" 2>/dev/null; }

# The first named wait that ran out since the last picture: that picture would not show
# what its name says.
missed=
# until_seen <bound s> <what> <command...>: polls the command until it succeeds. A wait
# that runs out fails and is named at the end (unless <what> is empty); when the program
# has ended the flow ends with it.
until_seen() {
  local bound=$1 what=$2
  shift 2
  local end=$((SECONDS + bound))
  until "$@"; do
    if ! alive; then
      note "late $what (the program had ended)"
      exit 0
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      if [ -n "$what" ]; then
        note "late $what (not within $bound s)"
        missed=${missed:-$what}
      fi
      return 1
    fi
    sleep 0.2
  done
}

# The screen as a picture; prints "blank" and "differs <n>" as screengrab does.
grab() { "$top/build/tools/screengrab" "$@" 2>/dev/null || true; }
# Pixels that may change by themselves (a counter's digits) stay below this; a step that
# changes less gives its own.
changed_px=150
last_px=0
# differs_from <earlier.png> [pixels]: true when more pixels than that (changed_px unless
# given) are not as they were there; the screen is left in now.png, the count in last_px.
differs_from() {
  last_px=$(grab "$work/now.png" --against "$1" | awk '/^differs/ {print $2}')
  [ "${last_px:-0}" -gt "${2:-$changed_px}" ]
}
# differs_within <earlier.png> <from> <to>: true when the pixels not as they were there
# number between the two.
differs_within() {
  differs_from "$1" "$2" && [ "$last_px" -le "$3" ]
}
steady() {  # true when the screen is as it was one grab before
  local n
  n=$(grab "$work/next.png" --against "$work/last.png" | awk '/^differs/ {print $2}')
  mv -f "$work/next.png" "$work/last.png" 2>/dev/null || true
  [ -n "$n" ] && [ "$n" -le "$changed_px" ]
}
# before: remembers the screen before an action; drawn <what> [bound] [pixels]: waits
# until the program has drawn the action's effect (more than <pixels> changed: a panel or
# a screen of its own has a size) and stopped drawing; fails when the effect never came.
# settled: only the latter, after an event that tells the program has acted. A screen
# that never settles (an alarm's view blinks) is taken as it is after 10 s.
before() { grab "$work/before.png" >/dev/null; }
settled() {
  grab "$work/last.png" >/dev/null
  until_seen 10 "" steady
  return 0
}
drawn() {
  local came=0
  until_seen "${2:-30}" "the screen to change: $1" differs_from "$work/before.png" "${3:-$changed_px}" || came=1
  note "pixels $1: ${last_px:-none}"
  cp -f "$work/now.png" "$work/last.png" 2>/dev/null || true
  until_seen 10 "" steady
  return $came
}

# The board: every line it prints goes to iosim.log.
board() { echo "$1" >&7; }
iolog=$run_dir/sandbox/iosim.log
count_of() { grep -c "$1" "$iolog" || true; }
newer_line() { [ "$(count_of "$1")" -gt "$2" ]; }
polls() {  # the requests the board has answered, as it tells when asked
  local had
  had=$(count_of '^status ')
  board status
  until_seen 30 "the board's status" newer_line '^status ' "$had"
  grep '^status ' "$iolog" | tail -n1 | sed -n 's/.* polls \([0-9]*\).*/\1/p'
}
polled_past() { [ "$(polls)" -ge "$1" ]; }
# set_inputs <word>: the board's inputs change, then the program's own polls have read
# the new word (a change it never read would be no edge for it).
set_inputs() {
  local from
  board "in $1"
  from=$(polls)
  until_seen 30 "the program to read inputs $1" polled_past $((${from:-0} + 3))
}
# out_holds <state> <out lines before>: a new output word came and it says <state>:
# "allowed" (output 0, the clamp's forbid, off), "forbidden" (on) or "alarm" (on, and the
# alarm output 2 on). The alarm output's polarity is a setting: its bit in the board's
# first word, at the program's start, is its off state.
out_holds() {
  local last first
  newer_line '^out ' "$2" || return 1
  last=$(grep '^out ' "$iolog" | tail -n1 | awk '{print $2}')
  first=$(grep -m1 '^out ' "$iolog" | awk '{print $2}')
  case $1 in
    allowed) [ $((last & 1)) = 0 ] ;;
    forbidden) [ $((last & 1)) = 1 ] ;;
    alarm) [ $((last & 1)) = 1 ] && [ $(((last ^ first) & 4)) = 4 ] ;;
  esac
}
# The output words that came after the first <n>.
outs_after() { grep '^out ' "$iolog" | tail -n +$(($1 + 1)) | awk '{print $2}'; }
# cycle_started <n>: after the first <n> output words one forbade clamping (the program
# read the cycle input). stage_judged <n>: after that forbid one allowed it again (the
# stage was judged OK).
cycle_started() {
  local w
  for w in $(outs_after "$1"); do [ $((w & 1)) = 0 ] || return 0; done
  return 1
}
stage_judged() {
  local w forbade=0
  for w in $(outs_after "$1"); do
    if [ $((w & 1)) = 1 ]; then forbade=1; elif [ "$forbade" = 1 ]; then return 0; fi
  done
  return 1
}
# inputs_then_outputs <inputs> <state> <what>: the inputs change and the program answers
# with outputs that say <state> (as out_holds reads them).
inputs_then_outputs() {
  local had
  had=$(count_of '^out ')
  set_inputs "$1"
  until_seen 60 "$3 (clamping $2)" out_holds "$2" "$had"
}

cameras() { echo "$1" >>"$run_dir/sandbox/camsim/commands"; }
# cameras_show <command>: the simulated cameras change their picture and the views show it.
cameras_show() {
  before
  cameras "$1"
  drawn "the camera views after \"$1\"" 20
}
# The program's own windows on the screen: the main window and any box it shows.
windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
more_windows() { [ "$(windows)" -gt "$1" ]; }
fewer_windows() { [ "$(windows)" -lt "$1" ]; }
record_lines() { sqlite3 "$run_dir/RECORD.db" "select count(*) from RECORD" 2>/dev/null || echo 0; }
more_records() { [ "$(record_lines)" -gt "$1" ]; }
# The program's message log: its lines that hold the text, and a newer one.
log_lines() { grep -rhF -- "$1" "$run_dir/cnt_net/cnt_log_app/" 2>/dev/null | wc -l; }
more_log_lines() { [ "$(log_lines "$1")" -gt "$2" ]; }

# shot <name>: the step's picture, unless a wait of the step ran out: then its screen or
# outcome did not come, and the step is named at the end instead.
shot() {
  [ "$headless" = 1 ] || return 0
  if [ -n "$missed" ]; then
    note "never $1 ($missed)"
    missed=
    return 0
  fi
  local says
  if ! says=$("$top/build/tools/screengrab" "$shots/$1.png" 2>/dev/null); then
    note "missing $1"
    return 0
  fi
  note "shot $1"
  [ "$says" != blank ] || note "blank $1"
}
# skipped <what> <name...>: the steps that build on one whose screen never came are not
# run (their touches would land on another screen); each is named at the end.
skipped() {
  local what=$1 name
  shift
  for name in "$@"; do note "never $name (not run: $what never came)"; done
  missed=
}
click() { xdotool mousemove "$1" "$2" click 1 2>/dev/null || true; }
# touch_at <x> <y> [what] [pixels]: a touch, then the program has drawn what it does
# (more than <pixels> changed).
touch_at() {
  before
  click "$1" "$2"
  drawn "${3:-the touch at $1,$2}" 30 "${4:-$changed_px}"
}
# touch_maybe_at <x> <y>: a touch that may find done what it asks for (the button bar
# already shown): a change is waited for a short while only, and not missed.
touch_maybe_at() {
  before
  click "$1" "$2"
  until_seen 5 "" differs_from "$work/before.png"
  cp -f "$work/now.png" "$work/last.png" 2>/dev/null || true
  until_seen 10 "" steady
  return 0
}
# bar_up: the button bar shown before a touch on it. It hides itself 120 s after the last
# touch on a camera view, and such a touch brings it back; with the bar shown, a touch on
# camera 1 alone does nothing more, one on the grid shows camera 1 alone.
bar_up() { touch_maybe_at 200 200; }
# touch_box_at <x> <y> <what>: a touch that opens a box (a question).
touch_box_at() {
  local had came=0
  had=$(windows)
  click "$1" "$2"
  until_seen 30 "$3 to open" more_windows "$had" || came=1
  settled
  return $came
}
# touch_closing_at <x> <y> <what>: a touch on a box that closes it.
touch_closing_at() {
  local had
  had=$(windows)
  before
  click "$1" "$2"
  until_seen 30 "$3 to close" fewer_windows "$had" || return 1
  drawn "$3 closed"
}
drag() {
  before
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
    mousemove "$3" "$4" mouseup 1 2>/dev/null || true
  drawn "the drag to $3,$4"
}
ok_cycle() {  # [picture]: taken during the cycle's result display
  inputs_then_outputs 0x001 allowed "an OK cycle"
  [ -n "${1:-}" ] && shot "$1"
  set_inputs 0x000
}
# Pixels of the 1024x768 screen that a screen of its own changes at least (the settings
# screen covers the main screen but for its strip), that the keypad changes at least, and
# the bounds within which the unzoomed template with a drawn region and its panel differs
# from the template before (zoomed in, the template differs far more; without its panel,
# less).
screen_px=200000
keypad_px=20000
panel_px=80000
unzoomed_px=200000
machine() {
  # Each wait that runs out is noted, and the flow goes on: no step ends it.
  set +e
  # The main screen as an operator uses it: a touch on a camera view brings the button
  # bar back (it is hidden at the start), the board lights input 3 on the strip, a second
  # touch shows that camera alone, the bar's "Multi-screen" brings the grid back.
  set_inputs 0x008
  touch_at 200 200 "the button bar"
  shot main-bar-and-strip
  touch_at 200 200 "camera 1 alone"
  shot main-one-camera
  bar_up
  touch_at 900 150 "the grid of cameras"
  shot main-grid
  set_inputs 0x000
  cameras "show all 1"  # the library runs the lines written after it started
  ok_cycle
  ok_cycle cycle-ok
  ok_cycle
  cameras_show "show all 2"
  inputs_then_outputs 0x001 alarm "the alarm"
  settled
  shot cycle-alarm
  set_inputs 0x000
  # The region editor opened on the alarm's live image: a touch on camera 1 shows it
  # alone (the editor's camera choice follows), its "Add As Temp" makes the alarm image a
  # template (answered yes), which clears camera 1; the view moves on to camera 2, still NG.
  touch_at 250 250 "camera 1 alone in the editor"
  touch_box_at 964 344 "the question of \"Add As Temp\""
  touch_closing_at 402 429 "the question of \"Add As Temp\" (yes)"
  shot editor-template-added
  # The mould cleared, the editor's "Re-detected" judges the stage again: the alarm ends.
  cameras_show "show all 1"
  local had outs try
  had=$(count_of '^out ')
  touch_at 964 206 "the re-detection"
  until_seen 60 "the re-detection to end the alarm (clamping allowed)" out_holds allowed "$had"
  settled
  shot cycle-recovered
  # Region editing from the button bar's "Area Settings": the template of the camera it
  # shows, the drawing page, a rectangle dragged open, "End Set" saves it (answered yes).
  bar_up
  touch_at 904 488 "the region editor"
  shot editor-template
  grab "$work/template.png" >/dev/null
  # Zoomed in on the template: the zoom-in button (left edge, above the legend) shows
  # all seven buttons, three more taps zoom in three steps. "Change Area", "Draw
  # Rectangle" and a rectangle dragged open on the zoomed template: its panel stands
  # beside the drawn rectangle (above it: below there is no room), clear of its handles.
  touch_at 40 228 "the zoom buttons"
  for step in 1 2 3; do touch_at 40 228 "zoom step $step"; done
  touch_at 964 252 "\"Change Area\""
  touch_at 964 298 "\"Draw Rectangle\""
  drag 519 519 726 692
  differs_from "$work/template.png"
  note "pixels the zoomed template against the unzoomed one: $last_px"
  shot editor-zoomed
  # "origin": the same rectangle unzoomed, its panel below it. The zoom column folds 30 s
  # after its last press, leaving the zoom-in button alone: a tap on that unfolds it (or
  # zooms in one step more when it is unfolded), and "origin" is there for 30 s.
  touch_maybe_at 40 228
  touch_at 40 303 "the unzoomed view"
  until_seen 30 "the unzoomed template with the region's panel" \
    differs_within "$work/template.png" "$panel_px" "$unzoomed_px"
  note "pixels the unzoomed template with the region against the one before: $last_px"
  shot editor-region-drawn
  had=$(record_lines)
  touch_box_at 964 206 "the question of \"End Set\""
  touch_closing_at 402 429 "the question of \"End Set\" (yes)"
  until_seen 30 "the saved region's record line" more_records "$had"
  settled
  shot region-saved
  # Camera 2 lost inside the stage's delay: unplugged once the cycle's start is seen
  # while the stage is not judged yet (the delay is 5.0 s; should the script see the
  # start only after the judging, the next cycle is taken). The stage is judged on
  # frames of the end of its delay, which camera 2 never gives: the alarm holds the
  # clamp and the loss names camera 2. Plugged back, the set restarts and the safety
  # door's re-detection ends the alarm.
  had=$(record_lines)
  for try in 1 2 3; do
    outs=$(count_of '^out ')
    board "in 0x001"
    until_seen 60 "the cycle's start (clamping forbidden)" cycle_started "$outs" || break
    if ! stage_judged "$outs"; then
      cameras "unplug 2"
      break
    fi
    note "retry of camera 2's loss: the stage was judged before the script saw the cycle's start (try $try)"
    set_inputs 0x000
  done
  until_seen 60 "the loss of camera 2 recorded" more_records "$had"
  until_seen 60 "the stage's alarm on the loss (clamping held)" out_holds alarm "$outs"
  set_inputs 0x000
  settled
  shot camera-lost-mid-delay
  # Plugged back: the loss's box turns into the one that tells camera 2 is back (the
  # same box, so no window more), then the safety door.
  before
  cameras "replug 2"
  drawn "the box that tells camera 2 is back" 60
  outs=$(count_of '^out ')
  set_inputs 0x002
  set_inputs 0x000
  until_seen 60 "the door's re-detection to allow clamping" out_holds allowed "$outs"
  settled
  shot camera-back
  # The box is answered before anything else goes on: its "Confirm" in the middle of the
  # 1024x768 panel.
  touch_closing_at 512 429 "the box that tells camera 2 is back"
  shot camera-back-answered
  # Last, so that an open question cannot hold the cycles above.
  settings_running
  note "flow done"
  while true; do ok_cycle; done
}
# The settings screen opened from the bar's "System Param" on the demo's 1024x768 panel:
# its Common and Camera pages (the pages behind the password are pictured by
# settingsshots), then its Confirm. The program logs the settings' dump at the screen's
# opening and at its closing: those lines, and the screen drawn, are waited for.
settings_running() {
  local had
  had=$(log_lines '打开系统参数,')
  bar_up
  before
  click 904 320
  if ! until_seen 60 "the settings screen (its opening in the message log)" more_log_lines '打开系统参数,' "$had"; then
    skipped "the settings screen" settings-running-common settings-running-keypad settings-running-camera \
      settings-running-question settings-running-closed
    return
  fi
  drawn "the settings screen" 30 "$screen_px"
  shot settings-running-common
  # The filter-size field tapped: the keypad opens above it, the typed 5 stays in sight;
  # the keypad's Confirm closes it.
  if ! touch_at 376 486 "the keypad of the filter size" 30 "$keypad_px"; then  # a panel of the window
    skipped "the keypad" settings-running-keypad settings-running-camera settings-running-question \
      settings-running-closed
    return
  fi
  changed_px=20 touch_at 397 395 "the typed 5"  # a digit: a few pixels
  shot settings-running-keypad
  touch_at 655 441 "the keypad of the filter size closed" 30 "$keypad_px"
  touch_at 342 609 "the camera page"
  shot settings-running-camera
  # One step more exposure, then Confirm: the question comes on top of the main window;
  # "No" puts the camera's tuning back and closes the screen.
  changed_px=20 touch_at 427 217 "one step more exposure"  # a digit: a few pixels
  if ! touch_box_at 802 609 "the question of the settings' Confirm"; then
    skipped "the question" settings-running-question settings-running-closed
    return
  fi
  shot settings-running-question
  had=$(log_lines '退出系统参数,')
  touch_closing_at 612 429 "the question of the settings' Confirm (no)"
  until_seen 30 "the settings screen closed (its closing in the message log)" more_log_lines '退出系统参数,' "$had"
  settled
  shot settings-running-closed
}
# The scripted pictures, in their order, as the flow above names them.
scripted=$(declare -f machine settings_running | sed -n 's/^ *\(shot\|ok_cycle\) \([a-z][a-z-]*\);*$/\2/p')

# The program's start: its start-up line, then its window on the screen, drawn. Each
# wait is bounded, so that a program that never shows its window still ends the demo
# (DEMO_START_BOUND seconds, 300 unless given).
start_bound=${DEMO_START_BOUND:-300}
started_line() { grep -rqs "start-up done: the main window opens" "$run_dir/cnt_net/cnt_log_app/"; }
main_window() {  # a window of the program as wide as the screen
  local w width
  width=$(xdotool getdisplaygeometry 2>/dev/null | awk '{print $1}')
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -qx "WIDTH=${width:-none}" && return 0
  done
  return 1
}
window_drawn() { [ "$headless" = 0 ] || ! grab "$work/first.png" | grep -qx blank; }
appeared=
start_wait() {  # start_wait <what> <command...>
  local what=$1
  shift
  until "$@"; do
    alive || { echo "the program ended before $what"; return 1; }
    [ "$SECONDS" -lt "$start_end" ] || { echo "$what not seen within $start_bound s"; return 1; }
    sleep 0.2
  done
}
start_end=$((SECONDS + start_bound))
if why=$(start_wait "the start-up line" started_line && start_wait "the window" main_window &&
  start_wait "the window drawn" window_drawn); then
  appeared=$SECONDS
  echo "the program's window appeared $((SECONDS - launched)) s after its start; the demo runs $seconds s from here"
else
  echo "$why"
  note "no window: $why"
fi

machine_pid=
if [ -n "$appeared" ] && [ "$headless" = 1 ]; then
  machine &
  machine_pid=$!
  pids+=($machine_pid)
fi

# The run: the given seconds from the window's appearance and the scripted flow to its
# end (each of its waits is bounded), a screenshot every 3 s meanwhile; Ctrl-C earlier.
stop_asked=0
trap 'stop_asked=1' INT TERM
flow_over() { [ -z "$machine_pid" ] || grep -qx "flow done" "$steps_log" || ! kill -0 "$machine_pid" 2>/dev/null; }
n=0
tick=0
while alive && [ -n "$appeared" ] && [ "$stop_asked" = 0 ]; do
  if [ $((SECONDS - appeared)) -ge "$seconds" ] && flow_over; then
    break
  fi
  sleep 1
  tick=$((tick + 1))
  if [ "$headless" = 1 ] && [ $((tick % 3)) = 0 ] && alive; then
    n=$((n + 1))
    name=$(printf 'screen-%03d' "$n")
    says=$(grab "$shots/$name.png")
    [ -f "$shots/$name.png" ] || note "missing $name"
    [ "$says" != blank ] || note "blank $name"
  fi
done
[ "$stop_asked" = 0 ] || echo "stopped"
[ -z "$machine_pid" ] || kill "$machine_pid" 2>/dev/null || true
# The program's orderly end (it answers an open box with no and saves what it holds);
# bounded, then it is killed.
kill "$app" 2>/dev/null || true
for _ in $(seq 600); do alive || break; sleep 0.2; done
if alive; then
  echo "the program did not end within 120 s of its stop: killed"
  kill -9 "$app" 2>/dev/null || true
fi
wait "$app" || true
grep -rh "camera probe" "$run_dir/cnt_net/cnt_log_app/" 2>/dev/null | tail -n1 || true
echo "plant client received $(grep -c '^recv ' "$run_dir/sandbox/plantsim.log" || true) messages, by type: $(grep '^recv ' "$run_dir/sandbox/plantsim.log" | awk '{print $2}' | sort -n | uniq -c | awk '{printf "%s x%s ", $2, $1}')"
for frame in "$run_dir"/sandbox/frame-*.png; do
  [ -f "$frame" ] && cp "$frame" "$shots/shared-$(basename "$frame")" && echo "shared frame saved by the plant client: $shots/shared-$(basename "$frame")"
done
echo "board output words: $(grep -c '^out ' "$run_dir/sandbox/iosim.log" || true) changes, last $(grep '^out ' "$run_dir/sandbox/iosim.log" | tail -n1)"
{
  # An alarm line names the cameras that failed and ends in the alarm's word ("相机1、相机2报警",
  # "Camera 1 Camera 2Alarm"); other lines may hold the word too (a setting's "报警面积").
  echo "cycle records: $(sqlite3 "$run_dir/RECORD.db" "select remarks from RECORD" 2>/dev/null |
    grep -c -x -E -e '(手动抓拍导致)?(相(机|機)[0-9]+、)*相(机|機)[0-9]+(报警|警報)' \
      -e '(手动抓拍导致)?(Camera [0-9]+ )*Camera [0-9]+Alarm' || true) alarm line(s)"
  echo "operation record, the newest eight lines (the region editor's among them):"
  sqlite3 "$run_dir/RECORD.db" "select remarks from RECORD order by rowid desc limit 8" 2>/dev/null || true
  # The statistics demo filled the day with simulated cycles before the program started.
  echo "statistics (ResStatistics.db, hourly OK | NG counts of the mould stage; the simulated cycles of" \
    "tools/statsdemo up to the demo's start, the program's own counted on top):"
  sqlite3 "$run_dir/ResStatistics.db" "select name, value1, '|', value2 from resstatistics where name in ('C0_D1', 'C1_D1')" 2>/dev/null || true
  echo "cycle times (DetectCycle.db, the newest five; start | seconds):"
  sqlite3 "$run_dir/DetectCycle.db" "select roundstart, roundtime from detect_cycle order by rowid desc limit 5" 2>/dev/null || true
} | tee "$shots/stores.txt"
echo "host commands the sandbox logged instead of running ($run_dir/sandbox/host-commands.log):"
cat "$run_dir/sandbox/host-commands.log" 2>/dev/null || true
echo "result images in alarmimage/: $(find "$run_dir/alarmimage" -name '*.jpg' 2>/dev/null | wc -l)"

# The scripted steps: each one whose screen or outcome never came and each one not
# reached is named, with every wait that ran out and every picture that shows an empty
# screen or could not be taken.
if [ "$headless" = 1 ]; then
  total=$(echo "$scripted" | wc -w)
  pictured=$(for s in $scripted; do if grep -qx "shot $s" "$steps_log"; then echo "$s"; fi; done | wc -l)
  not_reached=$(for s in $scripted; do
    grep -qx "shot $s" "$steps_log" || grep -q "^never $s " "$steps_log" || echo "$s"
  done | tr '\n' ' ')
  if grep -q '^no window: ' "$steps_log"; then
    echo "scripted steps: none run, the program showed no window ($(sed -n 's/^no window: //p' "$steps_log"))"
  elif [ "$pictured" = "$total" ]; then
    echo "scripted steps: all $total reached"
  else
    echo "scripted steps: $pictured of $total reached with their screen"
    grep '^never ' "$steps_log" | sed 's/^never /screen or outcome never came, no picture: /' || true
    if [ -n "$not_reached" ]; then
      why="the run was stopped"
      [ "$stop_asked" = 1 ] || why="the program ended"
      echo "scripted steps not reached ($why), no picture: $not_reached"
    fi
  fi
  grep '^late ' "$steps_log" | sed 's/^late /waited in vain for /' || true
  grep '^retry ' "$steps_log" || true
  for kind in blank missing; do
    names=$(sed -n "s/^$kind //p" "$steps_log" | tr '\n' ' ')
    [ -z "$names" ] || case $kind in
      blank) echo "pictures of an empty screen (nothing drawn when taken): $names" ;;
      missing) echo "pictures not saved (the screen could not be grabbed): $names" ;;
    esac
  done
fi
echo "demo ended"
