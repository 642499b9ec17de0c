# What the benchmark scripts share; sourced, with `build` (the build directory) and, for
# make_clip, `work` (where frames are kept) set first.

# A Release build of the core, the command line and the benchmarks, of the targets given.
build_bench() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOREL_BUILD_APP=OFF \
    -DQUINTOREL_BUILD_TESTS=OFF -DQUINTOREL_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}

# name, frames, then ffmpeg's input options: BMP frames in $work/name, made once and kept.
make_clip() {
  local name=$1 frames=$2 dir="$work/$1"
  shift 2
  if [[ $(find "$dir" -name 'f*.bmp' 2>/dev/null | wc -l) -ne $frames ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    ffmpeg -v error "$@" -frames:v "$frames" "$dir/f%03d.bmp"
  fi
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints whether the target $1 is met by the awk condition $2; a miss sets status to 1.
verdict() { if awk "BEGIN { exit !($2) }"; then echo "- met: $1"; else echo "- MISSED: $1"; status=1; fi; }
