#!/usr/bin/env bash
# Runs the application in its sandboxed demo: a fresh working directory laid out like
# the installation, no host command ever run. With a display it opens the window;
# without one it runs under Xvfb and saves a screenshot every few seconds.
#   bash tools/demo.sh [seconds]      (default 150, the whole scripted flow; Ctrl-C stops it earlier)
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

run_dir=$top/demo-run
shots=$top/demo-screenshots
rm -rf "$run_dir" "$shots"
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
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/gallery" --shots "$shots" >/dev/null) ||
  echo "the kit gallery could not draw its pictures"
echo "kit gallery: $(ls "$shots" | wc -l) pictures in $shots (run build/tools/gallery in $run_dir to use it)"

# A camera view on a judged NG mould (alarm with its red defect marks, template view) and
# its NG result image, both screen classes. Then region editing on the template by
# scripted touches: a rectangle dragged open, its parameter panel, and the preview
# marking a chip as its grey bound moves.
build/tools/viewshots/viewshots "$shots" >/dev/null 2>&1 || echo "the camera view pictures could not be drawn"
echo "camera view pictures: $(ls "$shots" | grep -c -e '^view-' -e '^ngimage-' -e '^region-') in $shots"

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
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/settingsshots" "$shots" >"$run_dir/settingsshots.log") ||
  echo "the settings screen pictures could not be drawn"
echo "settings screen pictures: $(ls "$shots" | grep -c '^settings-') in $shots"
grep '^record: ' "$run_dir/settingsshots.log" || true

export MOULD_RUN_MS=$((seconds * 1000))

# Two simulated cameras showing a moulding where the vendor libraries are looked up, and
# the machine's mould stage watched on both: 20 regions each over Xvfb's 1024x768 screen,
# trained from stored templates, judged 1.0 s after input 0. Each camera serves a good
# moulding (image 1) and one with a foreign object in its first region (image 2).
build/tools/cycleinstall/cycleinstall "$run_dir" 2 1024x768 10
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
for _ in $(seq 50); do grep -q '^link ' "$run_dir/sandbox/iosim.log" 2>/dev/null && break; sleep 0.1; done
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
(cd "$run_dir" && QT_QPA_PLATFORM=offscreen "$top/build/tools/netextras" --plantsim "$top/build/tools/plantsim" \
  --shots "$shots" >/dev/null 2>&1) || echo "the network extras dialog could not draw its pages"
echo "network extras dialog: $(ls "$shots" | grep -c '^netextras-') pictures in $shots"
echo "simulated plant client on 127.0.0.1:$link_port (received messages: $run_dir/sandbox/plantsim.log, commands: $run_dir/sandbox/plantsim.in)"

if [ -z "${DISPLAY:-}" ]; then
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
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
pids+=($app)
echo "working directory: $run_dir (host commands it did not run: $run_dir/sandbox/host-commands.log)"

board() { echo "$1" >&7; }
cameras() { echo "$1" >>"$run_dir/sandbox/camsim/commands"; }
shot() { [ "$headless" = 1 ] && build/tools/screengrab "$shots/$1.png" >/dev/null 2>&1 || true; }
ok_cycle() {  # [picture]: taken during the cycle's result display
  board "in 0x001"
  sleep 1.2
  [ -n "${1:-}" ] && shot "$1"
  board "in 0x000"
  sleep 1.8
}
touch_at() { [ "$headless" = 1 ] && xdotool mousemove "$1" "$2" click 1 2>/dev/null || true; sleep 1.5; }
drag() {
  [ "$headless" = 1 ] && xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
    mousemove "$3" "$4" mouseup 1 2>/dev/null || true
  sleep 1.5
}
machine() {
  sleep 8  # the window trains both cameras' stages
  # The main screen as an operator uses it: a touch on a camera view brings the button
  # bar back, the board lights input 3 on the strip, a second touch shows that camera
  # alone, the bar's "Multi-screen" brings the grid back.
  board "in 0x008"
  touch_at 200 200
  shot main-bar-and-strip
  touch_at 200 200
  shot main-one-camera
  touch_at 900 150
  shot main-grid
  board "in 0x000"
  cameras "show all 1"  # the library runs the lines written after it started
  sleep 1
  ok_cycle
  ok_cycle cycle-ok
  ok_cycle
  cameras "show all 2"
  sleep 1
  board "in 0x001"
  sleep 1.5
  shot cycle-alarm
  board "in 0x000"
  sleep 1.5
  # The region editor opened on the alarm's live image: a touch on camera 1 shows it
  # alone (the editor's camera choice follows), its "Add As Temp" makes the alarm image a
  # template (answered yes), which clears camera 1; the view moves on to camera 2, still NG.
  touch_at 250 250
  touch_at 964 344
  touch_at 402 429
  shot editor-template-added
  # The mould cleared, the editor's "Re-detected" judges the stage again: the alarm ends.
  cameras "show all 1"
  sleep 1
  touch_at 964 206
  shot cycle-recovered
  sleep 2
  # Region editing from the button bar's "Area Settings": the template of camera 1, the
  # drawing page, a rectangle dragged open, "End Set" saves it (answered yes).
  touch_at 200 200
  touch_at 904 488
  shot editor-template
  # Zoomed in on the template: the zoom-in button (left edge, above the legend) shows
  # all seven buttons, three more taps zoom in three steps. "Change Area", "Draw
  # Rectangle" and a rectangle dragged open on the zoomed template: its panel stands
  # beside the drawn rectangle (above it: below there is no room), clear of its handles.
  touch_at 40 228
  for _ in 1 2 3; do touch_at 40 228; done
  touch_at 964 252
  touch_at 964 298
  drag 519 519 726 692
  shot editor-zoomed
  # "origin": the same rectangle unzoomed, its panel below it.
  touch_at 40 303
  shot editor-region-drawn
  touch_at 964 206
  touch_at 402 429
  shot region-saved
  sleep 2
  # Camera 2 unplugged 0.3 s into the stage's delay, after it delivered frames of the
  # cycle: the stage is judged on frames of the end of its delay, which camera 2 never
  # gives, so the clamp stays held and the loss names camera 2. Plugged back, the set
  # restarts and the safety door's re-detection ends the alarm.
  board "in 0x001"
  sleep 0.3
  cameras "unplug 2"
  sleep 0.7
  board "in 0x000"
  sleep 8  # the wait for camera 2's frame runs out, then the set is retried
  shot camera-lost-mid-delay
  cameras "replug 2"
  sleep 7
  board "in 0x002"
  sleep 1
  board "in 0x000"
  sleep 2
  shot camera-back
  # The box that tells camera 2 is back is answered before anything else goes on: its
  # "Confirm" in the middle of the 1024x768 panel.
  touch_at 512 429
  shot camera-back-answered
  # The settings screen opened from the bar's "System Param" on the demo's 1024x768 panel:
  # its Common and Camera pages (the pages behind the password are pictured by
  # settingsshots), then its Confirm. Last, so that an
  # open question cannot hold the cycles above.
  touch_at 904 320
  shot settings-running-common
  # The filter-size field tapped: the keypad opens above it, the typed 5 stays in sight;
  # the keypad's Confirm closes it.
  touch_at 376 486
  touch_at 397 395
  shot settings-running-keypad
  touch_at 655 441
  touch_at 342 609
  shot settings-running-camera
  # One step more exposure, then Confirm: the question comes on top of the main window;
  # "No" puts the camera's tuning back and closes the screen.
  touch_at 427 217
  sleep 2  # the camera page's live tuning settles before the confirm
  touch_at 802 609
  shot settings-running-question
  touch_at 612 429
  shot settings-running-closed
  while true; do ok_cycle; done
}
machine &
pids+=($!)

n=0
while kill -0 "$app" 2>/dev/null; do
  sleep 3
  if [ "$headless" = 1 ] && kill -0 "$app" 2>/dev/null; then
    n=$((n + 1))
    build/tools/screengrab "$(printf '%s/screen-%03d.png' "$shots" "$n")" || true
  fi
done
wait "$app" || true
grep -rh "camera probe" "$run_dir/cnt_net/cnt_log_app/" 2>/dev/null | tail -n1 || true
echo "plant client received $(grep -c '^recv ' "$run_dir/sandbox/plantsim.log" || true) messages, by type: $(grep '^recv ' "$run_dir/sandbox/plantsim.log" | awk '{print $2}' | sort -n | uniq -c | awk '{printf "%s x%s ", $2, $1}')"
for frame in "$run_dir"/sandbox/frame-*.png; do
  [ -f "$frame" ] && cp "$frame" "$shots/shared-$(basename "$frame")" && echo "shared frame saved by the plant client: $shots/shared-$(basename "$frame")"
done
echo "board output words: $(grep -c '^out ' "$run_dir/sandbox/iosim.log" || true) changes, last $(grep '^out ' "$run_dir/sandbox/iosim.log" | tail -n1)"
{
  echo "cycle records: $(sqlite3 "$run_dir/RECORD.db" "select remarks from RECORD" 2>/dev/null | grep -c -i -e alarm -e 报警 || true) alarm line(s)"
  echo "operation record, the newest eight lines (the region editor's among them):"
  sqlite3 "$run_dir/RECORD.db" "select remarks from RECORD order by rowid desc limit 8" 2>/dev/null || true
  echo "statistics (ResStatistics.db, hourly OK | NG counts of the mould stage):"
  sqlite3 "$run_dir/ResStatistics.db" "select name, value1, '|', value2 from resstatistics where name in ('C0_D1', 'C1_D1')" 2>/dev/null
  echo "cycle times (DetectCycle.db, the newest five; start | seconds):"
  sqlite3 "$run_dir/DetectCycle.db" "select roundstart, roundtime from detect_cycle order by rowid desc limit 5" 2>/dev/null
} | tee "$shots/stores.txt"
echo "host commands the sandbox logged instead of running ($run_dir/sandbox/host-commands.log):"
cat "$run_dir/sandbox/host-commands.log" 2>/dev/null || true
echo "result images in alarmimage/: $(find "$run_dir/alarmimage" -name '*.jpg' | wc -l)"
echo "demo ended"
