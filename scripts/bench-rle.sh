#!/usr/bin/env bash
# Measures quintorel-cli's RLE8 clips against raw ones in one run on one machine: bytes (raw,
# RLE8 key frames only, RLE8 with --key-interval 30, the smallest BI_RLE8 coding of every
# frame) and creation time (median of REPEAT runs, raw and RLE8 taking turns), on a cartoon-like
# clip (ffmpeg's smptebars with two moving sprites), a slow pan over a photograph Debian ships
# and a still sky gradient; then what dithering costs in RLE8 bytes on the photograph and the
# sky. Prints markdown tables and the targets met or missed (RLE8 within 0.5 % of the smallest
# coding, an RLE8 creation at most 1.2 x the raw one's time). Times are medians of wall time
# and, on a shared machine the steadier figure, of CPU time (user and system). Then the coder
# alone on each clip's frames, by its fastest code (AVX-512) and its plain one. Not part of CI.
# WORK (frames and clips, kept between runs, about 1 GB), BUILD_DIR and REPEAT may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-common.sh
build=${BUILD_DIR:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/quintorel-bench-rle}
repeat=${REPEAT:-3}
photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg

scripts/setup.sh lomiri-wallpapers-16.04 >&2

build_bench quintorel-cli rle_bench rle_coder_bench
cli=$(realpath "$build/cli/quintorel-cli")

mkdir -p "$work/out"
make_clip cartoon-640x480 600 -f lavfi -i "smptebars=s=640x480:r=25[bars];color=c=red:s=80x60:r=25[red];color=c=yellow:s=40x40:r=25[yellow];[bars][red]overlay=x='mod(n*4\,560)':y=180[one];[one][yellow]overlay=x=300:y='mod(n*3\,440)'"
make_clip photo-640x480 300 -loop 1 -i "$photo" -vf "scale=1280:-2,crop=640:480:x='n*1.5':y='n*0.4'"
# A sky from deep to pale blue, slightly lighter to the right: more than 256 colours.
make_clip sky-640x480 60 -f lavfi -i "color=c=black:s=640x480:r=25" -vf "geq=r='40+0.15*Y+0.03*X':g='90+0.25*Y+0.02*X':b='190+0.1*Y'"

# Wall and CPU seconds (user and system, bash's time counting the command's threads) of a command.
seconds() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" >/dev/null 2>&3; } 3>&2 2>&1)
  awk '{ printf "%s/%.3f\n", $1, $2 + $3 }' <<<"$times"
}
wall() { tr ' ' '\n' <<<"$1" | grep . | cut -d/ -f1 | median; }
cpu() { tr ' ' '\n' <<<"$1" | grep . | cut -d/ -f2 | median; }
bytes() { stat -c %s "$1"; }

echo "# RLE8 benchmark"
echo
echo "$(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0

echo
echo "| clip | raw | RLE8 key frames | RLE8 --key-interval 30 | smallest coding | RLE8 above it | raw time (CPU) | RLE8 time (CPU) | RLE8 / raw time (CPU) | --key-interval 30 time (CPU) |"
echo "|---|---|---|---|---|---|---|---|---|---|"
notes=()
for clip in cartoon-640x480 photo-640x480 sky-640x480; do
  dir="$work/$clip" out="$work/out/$clip"
  raw_t="" rle_t="" key_t=""
  for ((r = 1; r <= repeat; ++r)); do
    raw_t+="$(seconds "$cli" -r 25 -o "$out-raw.avi" "$dir") "
    rle_t+="$(seconds "$cli" -r 25 --rle -o "$out-rle.avi" "$dir") "
    key_t+="$(seconds "$cli" -r 25 --rle --key-interval 30 -o "$out-rle30.avi" "$dir") "
  done
  raw_m=$(wall "$raw_t") rle_m=$(wall "$rle_t") key_m=$(wall "$key_t")
  raw_c=$(cpu "$raw_t") rle_c=$(cpu "$rle_t") key_c=$(cpu "$key_t")
  line=$("$build/bench/rle_bench" "$out-raw.avi" "$out-rle.avi") || status=1
  read -r smallest above < <(sed -E 's/.*smallest ([0-9]+) bytes, RLE8 above the smallest ([0-9.]+) %.*/\1 \2/' <<<"$line")
  notes+=("$clip: $line")
  printf '| %s (%d frames) | %d | %d | %d | %d | %s %% | %.2f s (%.2f s) | %.2f s (%.2f s) | %.2f (%.2f) | %.2f s (%.2f s) |\n' \
    "$clip" "$(ls "$dir" | wc -l)" "$(bytes "$out-raw.avi")" "$(bytes "$out-rle.avi")" \
    "$(bytes "$out-rle30.avi")" "$smallest" "$above" "$raw_m" "$raw_c" "$rle_m" "$rle_c" \
    "$(awk -v a="$rle_m" -v b="$raw_m" 'BEGIN { print a / b }')" \
    "$(awk -v a="$rle_c" -v b="$raw_c" 'BEGIN { print a / b }')" "$key_m" "$key_c"
  eval "ratio_${clip//-/_}=\$(awk -v a=\"\$rle_m\" -v b=\"\$raw_m\" 'BEGIN { print a / b }')"
  eval "keyratio_${clip//-/_}=\$(awk -v a=\"\$key_m\" -v b=\"\$raw_m\" 'BEGIN { print a / b }')"
done
echo
echo "Raw and RLE8 columns are file sizes in bytes; the smallest coding counts the frames alone."
echo
for note in "${notes[@]}"; do echo "- $note"; done
echo
for clip in cartoon-640x480 photo-640x480 sky-640x480; do
  v=ratio_${clip//-/_} k=keyratio_${clip//-/_}
  verdict "$clip: RLE8 creation <= 1.2 x raw (${!v})" "${!v} <= 1.2"
  verdict "$clip: RLE8 --key-interval 30 creation <= 1.2 x raw (${!k})" "${!k} <= 1.2"
done
for note in "${notes[@]}"; do
  verdict "${note%%:*}: RLE8 within 0.5 % of the smallest coding at every frame" "$(grep -c 'worst frame [0-9]*: 0\.[0-4]' <<<"$note") == 1"
done

echo
echo "## The coder alone"
echo
echo "Key frames of each raw clip, microseconds a frame (median of 15 turns, least in brackets)."
echo
echo "| clip | fastest code | plain code |"
echo "|---|---|---|"
for clip in cartoon-640x480 photo-640x480 sky-640x480; do
  times=$("$build/bench/rle_coder_bench" "$work/out/$clip-raw.avi") || status=1
  printf '| %s | %s | %s |\n' "$clip" \
    "$(sed -nE 's/^fastest: ([0-9.]+) us a frame \(least ([0-9.]+)\).*/\1 (\2)/p' <<<"$times")" \
    "$(sed -nE 's/^plain: ([0-9.]+) us a frame \(least ([0-9.]+)\).*/\1 (\2)/p' <<<"$times")"
done

echo
echo "## What dithering costs in RLE8 bytes"
echo
echo "| clip | raw | RLE8, nearest colour | RLE8, --dither |"
echo "|---|---|---|---|"
for clip in photo-640x480 sky-640x480; do
  dir="$work/$clip" out="$work/out/$clip"
  "$cli" -r 25 --rle --dither -o "$out-rle-dither.avi" "$dir"
  printf '| %s | %d | %d | %d |\n' "$clip" "$(bytes "$out-raw.avi")" "$(bytes "$out-rle.avi")" "$(bytes "$out-rle-dither.avi")"
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
