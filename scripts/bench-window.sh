#!/usr/bin/env bash
# Drives the real window under Xvfb on a big folder (bench/window_bench.py) and compares it with
# quintorel-cli on the same folder. Not part of CI: it needs about 4 GB of disk for the frames,
# kept in $WORK (default /tmp/quintorel-bench-window) between runs, and a few minutes.
# FRAMES (default 1500), SIZE (default 1280x720), BUDGETS (default "default,256"), REPEAT
# (rounds, default 3), BUILD_DIR and APP (another build of the window, to compare) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build-bench}
frames=${FRAMES:-1500}
size=${SIZE:-1280x720}
work=${WORK:-/tmp/quintorel-bench-window}

scripts/setup.sh xdotool x11-utils python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOREL_BUILD_TESTS=OFF \
  -DQUINTOREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target quintorel quintorel-cli >/dev/null
app=${APP:-$root/$build/app/quintorel}

folder="$work/frames-$frames-$size"
if [[ ! -f "$folder/.complete" ]]; then
  echo "== writing $frames frames of $size with ffmpeg into $folder"
  rm -rf "$folder"
  mkdir -p "$folder"
  ffmpeg -v error -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v "$frames" -pix_fmt bgr24 \
    "$folder/frame%05d.bmp"
  touch "$folder/.complete"  # hidden: the file list leaves it out
fi
mkdir -p "$work/clips"

if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:57
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  openbox >/dev/null 2>&1 &
  sleep 1
fi

echo "== load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
python3 bench/window_bench.py --app "$app" --cli "$root/$build/cli/quintorel-cli" \
  --frames "$folder" --out "$work/clips" --budgets "${BUDGETS:-default,256}" \
  --repeat "${REPEAT:-3}" || status=$?
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
