#!/usr/bin/env bash
# Writes the fuzzer's seed corpus into fuzz/corpus/: one small valid file of every BMP
# variant the decoder reads, and of the PNG and JPEG kinds. ffmpeg and ImageMagick write what
# they can; the variants no tool here writes (RLE4, top-down rows, 32-bit bit fields with a
# 40-byte header, short colour tables, a gap before the rows, the 108-byte header, an ICC
# profile's place pointing anywhere, an EXIF orientation) are put together byte by byte.
set -euo pipefail
cd "$(dirname "$0")"
out=corpus
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# An odd width, so that every row carries padding; many colours in few pixels.
source=$tmp/source.png
ffmpeg -v error -f lavfi -i "color=c=black:s=13x7,format=rgb24,geq=r='X*19':g='Y*36':b='(X+Y)*11'" \
  -frames:v 1 "$source"

for fmt in bgr24 bgra rgb565le rgb444le rgb555le pal8 rgb8 gray monob; do
  ffmpeg -v error -i "$source" -pix_fmt "$fmt" "$out/ffmpeg-$fmt.bmp"
done

convert=/usr/bin/convert  # ImageMagick 6 itself
"$convert" "$source" BMP3:"$out/im-24.bmp"
"$convert" "$source" -type Palette -compress None BMP3:"$out/im-8.bmp"
"$convert" "$source" -type Palette -compress RLE BMP3:"$out/im-8-rle.bmp"
"$convert" "$source" -colors 16 -type Palette BMP3:"$out/im-4.bmp"
"$convert" "$source" -colors 2 -type Palette BMP3:"$out/im-1.bmp"
"$convert" "$source" BMP2:"$out/im-core-24.bmp"
"$convert" "$source" -type Palette BMP2:"$out/im-core-8.bmp"
"$convert" "$source" -colors 16 -type Palette BMP2:"$out/im-core-4.bmp"
"$convert" "$source" -colors 2 -type Palette BMP2:"$out/im-core-1.bmp"
# ImageMagick's default output: the 124-byte header.
"$convert" "$source" BMP:"$out/im-v5-24.bmp"
"$convert" "$source" -alpha copy BMP:"$out/im-v5-32-alpha.bmp"
"$convert" "$source" -define bmp:subtype=RGB565 BMP:"$out/im-v5-rgb565.bmp"
"$convert" "$source" -alpha copy -define bmp:subtype=ARGB4444 BMP:"$out/im-v5-argb4444.bmp"
"$convert" "$source" -type Palette BMP:"$out/im-v5-8-rle.bmp"
"$convert" "$source" -colors 16 -type Palette BMP:"$out/im-v5-4.bmp"
"$convert" "$source" -profile /usr/share/color/icc/ghostscript/a98.icc BMP:"$out/im-v5-profile.bmp"

# Byte by byte. Fields are little-endian hex.
le16() { printf '%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
# BITMAPINFOHEADER: width height bit-count compression colours-used [header-size]
info() { echo "$(le32 "${6:-40}")$(le32 "$1")$(le32 "$2")$(le16 1)$(le16 "$3")$(le32 "$4")$(le32 0)$(le32 0)$(le32 0)$(le32 "$5")$(le32 0)"; }
# What BITMAPV4HEADER adds: red, green, blue and alpha masks, the colour space, zero end
# points, a gamma of 2.2 for each channel.
v4() { echo "$(le32 "$1")$(le32 "$2")$(le32 "$3")$(le32 "$4")$(le32 "$5")$(printf '0%.0s' $(seq 72))$(le32 0x23333)$(le32 0x23333)$(le32 0x23333)"; }
# What BITMAPV5HEADER adds to that: intent, the profile's offset and size, reserved.
v5() { echo "$(le32 4)$(le32 "$1")$(le32 "$2")$(le32 0)"; }
srgb=0x73524742 calibrated=0 embedded=0x4d424544
# bmp NAME HEADER TABLE GAP PIXELS: the file header is worked out; GAP is bytes of junk between
# the table and the rows, which bfOffBits skips.
bmp() {
  local body=${2// /}${3// /}${4// /} pixels=${5// /}
  local offset=$((14 + ${#body} / 2))
  local hex="424d$(le32 $((offset + ${#pixels} / 2)))00000000$(le32 $offset)$body$pixels"
  printf "$(sed 's/../\\x&/g' <<<"$hex")" >"$out/$1"
}
grey16=$(for i in $(seq 0 15); do printf '%02x%02x%02x00' $((i * 17)) $((i * 17)) $((i * 17)); done)

# RLE4, 6 x 3: an encoded run, an absolute run with its pad byte, a delta, end of line and
# end of bitmap.
bmp crafted-rle4.bmp "$(info 6 3 4 2 16)" "$grey16" "" \
  "06 12 00 00  00 05 34 56 70 00 00 00  00 02 02 00 04 9a 00 01"
# RLE8, 6 x 3 with a four-entry table: absolute run with pad, delta up a row, end of bitmap
# before the last pixels.
bmp crafted-rle8.bmp "$(info 6 3 8 1 4)" "000000ff 00ff0000 ff000000 ffffff00" "" \
  "06 01 00 00  00 03 01 02 03 00 03 02 00 00  00 02 01 00 02 03 00 01"
# Top-down rows (negative height), 24 bits, 3 x 2.
bmp crafted-24-top-down.bmp "$(info 3 -2 24 0 0)" "" "" \
  "0000ff 00ff00 ff0000 000000  ffffff 808080 404040 000000"
# 32-bit bit fields in a 40-byte header, 10 bits a channel, 2 x 2.
bmp crafted-32-bitfields.bmp "$(info 2 2 32 3 0)" "$(le32 0x3ff00000)$(le32 0x000ffc00)$(le32 0x000003ff)" "" \
  "$(le32 0x3ff00000)$(le32 0x000ffc00)$(le32 0x000003ff)$(le32 0x2aaaaaaa)"
# 16-bit 5-6-5 bit fields, top-down, 3 x 2.
bmp crafted-16-bitfields-top-down.bmp "$(info 3 -2 16 3 0)" "$(le32 0xf800)$(le32 0x07e0)$(le32 0x001f)" "" \
  "00f8 e007 1f00 0000  ffff 0000 1084 0000"
# 8 bits with a two-entry table and bfOffBits past a gap, 5 x 2.
bmp crafted-8-short-table-gap.bmp "$(info 5 2 8 0 2)" "00000000 ffffff00" "deadbeef" \
  "00 01 00 01 00 000000  01 01 00 00 01 000000"
# A 1-bit core header, 9 x 2 (two bytes of pixels a row, padded to four).
bmp crafted-core-1.bmp "$(le32 12)$(le16 9)$(le16 2)$(le16 1)$(le16 1)" "000000 ffffff" "" \
  "aa80 0000 5500 0000"

# The 108-byte header: 16-bit 5-6-5 bit fields inside it, top-down, 3 x 2.
bmp crafted-v4-16-bitfields-top-down.bmp "$(info 3 -2 16 3 0 108)$(v4 0xf800 0x07e0 0x001f 0 "$srgb")" "" "" \
  "00f8 e007 1f00 0000  ffff 0000 1084 0000"
# 32-bit bit fields in R, G, B, A order with an alpha mask, calibrated colour space, 2 x 2.
bmp crafted-v4-32-bitfields-alpha.bmp "$(info 2 2 32 3 0 108)$(v4 0xff000000 0x00ff0000 0x0000ff00 0xff "$calibrated")" "" "" \
  "$(le32 0xff000080)$(le32 0x00ff0000)$(le32 0x0000ff40)$(le32 0x123456ff)"
# Top-down 24 bits, 3 x 2.
bmp crafted-v4-24-top-down.bmp "$(info 3 -2 24 0 0 108)$(v4 0 0 0 0 "$srgb")" "" "" \
  "0000ff 00ff00 ff0000 000000  ffffff 808080 404040 000000"
# RLE8 and RLE4 as above, behind the 108-byte header.
bmp crafted-v4-rle8.bmp "$(info 6 3 8 1 4 108)$(v4 0 0 0 0 "$srgb")" "000000ff 00ff0000 ff000000 ffffff00" "" \
  "06 01 00 00  00 03 01 02 03 00 03 02 00 00  00 02 01 00 02 03 00 01"
bmp crafted-v4-rle4.bmp "$(info 6 3 4 2 16 108)$(v4 0 0 0 0 "$srgb")" "$grey16" "" \
  "06 12 00 00  00 05 34 56 70 00 00 00  00 02 02 00 04 9a 00 01"
# The 124-byte header with an embedded profile's place pointing anywhere: into the rows and past
# the end, at the largest offset, and at a profile between the table and the rows.
bmp crafted-v5-profile-over-the-rows.bmp "$(info 2 2 24 0 0 124)$(v4 0 0 0 0 "$embedded")$(v5 126 65536)" "" "" \
  "0000ff 00ff00 0000  ff0000 ffffff 0000"
bmp crafted-v5-profile-far-away.bmp "$(info 2 1 8 0 2 124)$(v4 0 0 0 0 "$embedded")$(v5 0xffffffff 0xffffffff)" "00000000 ffffff00" "" \
  "01 00 00 00"
bmp crafted-v5-profile-before-the-rows.bmp "$(info 2 1 8 0 2 124)$(v4 0 0 0 0 "$embedded")$(v5 132 8)" "00000000 ffffff00" "7072 6f66 696c 6521" \
  "01 00 00 00"


# PNG in every colour type and depth, interlaced, with tRNS; JPEG grey, 4:2:0, 4:4:4,
# progressive, CMYK, and one with an EXIF orientation.
for fmt in rgb24 rgba rgb48be rgba64be gray ya8 gray16be pal8 monob; do
  ffmpeg -v error -i "$source" -pix_fmt "$fmt" "$out/ffmpeg-$fmt.png"
done
"$convert" "$source" -define png:color-type=3 -define png:bit-depth=4 -colors 16 "$out/im-palette-4.png"
"$convert" "$source" -transparent black PNG8:"$out/im-palette-trns.png"
"$convert" "$source" -colorspace Gray -define png:bit-depth=2 "$out/im-grey-2.png"
"$convert" "$source" -interlace PNG "$out/im-interlaced.png"
"$convert" "$source" -alpha set -channel A -fx 0.5 -define png:color-type=4 "$out/im-grey-alpha.png"
for fmt in yuvj420p yuvj444p gray; do
  ffmpeg -v error -i "$source" -pix_fmt "$fmt" "$out/ffmpeg-$fmt.jpg"
done
"$convert" "$source" -sampling-factor 4:2:0 "$out/im-420.jpg"
"$convert" "$source" -interlace JPEG "$out/im-progressive.jpg"
"$convert" "$source" -colorspace CMYK "$out/im-cmyk.jpg"
# An Exif block stating orientation 6 (turned clockwise) put right behind the start of image.
exif="ffe10022457869660000""4d4d002a00000008""0001""011200030000000100060000""00000000"
{ printf '\xff\xd8'; printf "$(sed 's/../\\x&/g' <<<"$exif")"; tail -c +3 "$out/im-420.jpg"; } >"$out/crafted-exif-6.jpg"

ls -l "$out"
