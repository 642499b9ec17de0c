#!/usr/bin/env bash
# Measures quintorel-cli against ffmpeg on frames of today's tools: 1280 x 720 PNG files
# (zlib level 6, adaptive filters, as ImageMagick writes them) and JPEG files (quality 90),
# a slow pan over a photograph that Debian ships. Wall time against ffmpeg's one-pass pal8
# AVI of the same files, in the same run, and the clip's PSNR against ffmpeg's two-pass
# palette (palettegen, paletteuse without dithering), both against ffmpeg's reading of the
# frames. CPU time (user and system, all threads) is printed too: on a shared machine it says
# more than wall time of the work each method does. Prints a markdown table per kind and the
# targets met or missed. Not part of CI.
# FRAMES (default 600), WORK (frames and clips, kept between runs), BUILD_DIR and REPEAT (timed
# runs per method, median taken) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-common.sh
build=${BUILD_DIR:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/quintorel-bench-png-jpeg}
repeat=${REPEAT:-3}
frames=${FRAMES:-600}
photo=/usr/share/backgrounds/Dragonfly_by_Bolly.jpg

scripts/setup.sh lomiri-wallpapers-16.04 time >&2

build_bench quintorel-cli
cli=$(realpath "$build/cli/quintorel-cli")

# The frames, made once and kept: ffmpeg pans over the photograph into BMP files, ImageMagick
# writes each kind from those.
mkdir -p "$work/out"
source_dir="$work/bmp-$frames"
if [[ $(find "$source_dir" -name 'f*.bmp' 2>/dev/null | wc -l) -ne $frames ]]; then
  rm -rf "$source_dir" && mkdir -p "$source_dir"
  ffmpeg -v error -loop 1 -i "$photo" -vf "scale=2560:-2,crop=1280:720:x='n*1.5':y='n*0.5'" \
    -frames:v "$frames" "$source_dir/f%03d.bmp"
fi
for kind in png jpg; do
  dir="$work/$kind-$frames"
  if [[ $(find "$dir" -name "f*.$kind" 2>/dev/null | wc -l) -ne $frames ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    if [[ $kind == png ]]; then
      options=(-define png:compression-level=6 -define png:compression-filter=5)
    else
      options=(-quality 90)
    fi
    mogrify -path "$dir" -format "$kind" "${options[@]}" "$source_dir"/f*.bmp
  fi
done

method_read() { cat "$1"/f* >/dev/null; }
method_onepass() { ffmpeg -v error -y -i "$1/f%03d.$3" -c:v rawvideo -pix_fmt pal8 "$2"; }
method_twopass() {
  ffmpeg -v error -y -i "$1/f%03d.$3" -vf palettegen "$2.png"
  ffmpeg -v error -y -i "$1/f%03d.$3" -i "$2.png" -lavfi paletteuse=dither=none -c:v rawvideo -pix_fmt pal8 "$2"
}
method_ours() { "$cli" -r 25 -o "$2" "$1"; }
export -f method_read method_onepass method_twopass method_ours
export cli

methods=(read onepass twopass ours)
declare -A label=(
  [read]="reading the files alone (cat)"
  [onepass]="ffmpeg one pass, -pix_fmt pal8"
  [twopass]="ffmpeg two passes, palettegen + paletteuse dither=none"
  [ours]="quintorel-cli"
)

# The decoded clip against ffmpeg's reading of the frames, both as planar RGB.
psnr() {
  ffmpeg -i "$1" -i "$2/f%03d.$3" -lavfi "[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr" \
    -f null - 2>&1 | grep -o 'average:[0-9.inf]*' | cut -d: -f2
}

echo "# PNG and JPEG frames benchmark"
echo
echo "$(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for kind in png jpg; do
  dir="$work/$kind-$frames"
  loaded=$(cat "$dir"/f* | wc -c)
  declare -A times=() cpus=() rss=()
  for ((r = 1; r <= repeat; ++r)); do
    for m in "${methods[@]}"; do
      out="$work/out/$kind-$m.avi"
      /usr/bin/time -o "$work/out/time.txt" -f '%e %M %U %S' \
        bash -c "method_$m \"\$1\" \"\$2\" \"\$3\"" _ "$dir" "$out" "$kind"
      read -r seconds kib user system <"$work/out/time.txt"
      times[$m]+="$seconds "
      cpus[$m]+="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') "
      rss[$m]=$(( ${rss[$m]:-0} > kib ? ${rss[$m]:-0} : kib ))
    done
  done
  echo
  echo "## $kind: $frames frames of 1280 x 720, $((loaded / 1048576)) MiB"
  echo
  echo "| method | wall time (median of $repeat) | CPU time | PSNR | peak RSS |"
  echo "|---|---|---|---|---|"
  declare -A wall=() cpu=() quality=()
  for m in "${methods[@]}"; do
    wall[$m]=$(tr ' ' '\n' <<<"${times[$m]}" | grep . | median)
    cpu[$m]=$(tr ' ' '\n' <<<"${cpus[$m]}" | grep . | median)
    quality[$m]=""
    [[ $m == read ]] || quality[$m]=$(psnr "$work/out/$kind-$m.avi" "$dir" "$kind")
    printf '| %s | %.2f s | %.2f s | %s | %d MiB |\n' "${label[$m]}" "${wall[$m]}" "${cpu[$m]}" \
      "${quality[$m]:+${quality[$m]} dB}" $((rss[$m] / 1024))
  done
  echo
  awk -v o="${wall[ours]}" -v a="${wall[onepass]}" -v c="${cpu[ours]}" -v d="${cpu[onepass]}" \
    'BEGIN { printf "ours / one pass: %.2f wall (target <= 0.5), %.2f CPU\n", o / a, c / d }'
  verdict "time <= 0.5 x one pass" "${wall[ours]} <= 0.5 * ${wall[onepass]}"
  verdict "PSNR > ffmpeg two passes (${quality[twopass]} dB)" "${quality[ours]} > ${quality[twopass]}"
  unset times cpus rss wall cpu quality
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
