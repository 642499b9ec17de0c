#!/usr/bin/env bash
# Measures quintorel-cli's dithering against its own nearest-colour mapping, against an
# earlier quintorel-cli and against ffmpeg's paletteuse and ImageMagick's -dither modes, on a
# pan over a photograph Debian ships and on a synthetic sky: butteraugli, PSNR, SSIM, flicker,
# bands and creation times (bench/dither_bench.py says what each is). Not part of CI: a few
# minutes and about 500 MB of frames. WORK (frames and clips, kept between runs), BUILD_DIR,
# REPEAT (timed runs of ours, median kept), TURNS (runs of ours without and with --dither taking
# turns, for the ratio of their times) and BEFORE (a commit whose quintorel-cli gives the
# "before" row, built apart) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-common.sh
build=${BUILD_DIR:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/quintorel-bench-dither}

# The photograph's package, butteraugli, and numpy for the measures.
scripts/setup.sh lomiri-wallpapers-16.04 butteraugli python3-numpy >&2

build_bench quintorel-cli dither_map_bench
before=()
if [[ -n ${BEFORE:-} ]]; then
  source="$work/before-source"
  rm -rf "$source" && mkdir -p "$source"
  git archive "$BEFORE" | tar -x -C "$source"
  cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUINTOREL_BUILD_APP=OFF -DQUINTOREL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$source/build" --target quintorel-cli >/dev/null
  before=(--before-cli "$source/build/cli/quintorel-cli")
fi
/usr/bin/python3 bench/dither_bench.py --work "$work" --cli "$build/cli/quintorel-cli" \
  --repeat "${REPEAT:-3}" --turns "${TURNS:-9}" "${before[@]}"
