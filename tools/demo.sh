#!/usr/bin/env bash
# Runs the application in its sandboxed demo: a fresh working directory laid out like
# the installation, no host command ever run. With a display it opens the window;
# without one it runs under Xvfb and saves a screenshot every few seconds.
#   bash tools/demo.sh [seconds]      (default 60; Ctrl-C stops it earlier)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
top=$PWD

bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

run_dir=$top/demo-run
shots=$top/demo-screenshots
rm -rf "$run_dir" "$shots"
cp -r build/layout "$run_dir"
mkdir -p "$shots"

# The sandbox: never the panel, whatever the caller's environment says.
unset MOULD_PANEL
export MOULD_RUN_MS=$((seconds * 1000))

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'echo; echo "stopped"; exit 0' INT TERM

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

(cd "$run_dir" && exec "$top/build/mould") &
app=$!
pids+=($app)
echo "working directory: $run_dir (host commands it did not run: $run_dir/sandbox/host-commands.log)"

n=0
while kill -0 "$app" 2>/dev/null; do
  sleep 3
  if [ "$headless" = 1 ] && kill -0 "$app" 2>/dev/null; then
    n=$((n + 1))
    build/tools/screengrab "$(printf '%s/screen-%03d.png' "$shots" "$n")" || true
  fi
done
wait "$app" || true
echo "demo ended"
