#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 and runs it there: a minimal bookworm made
# with debootstrap in a chroot, from the Debian mirror apt already uses, gets the package with
# apt-get and nothing else, so that every dependency it lacks shows. quintorel-cli there makes
# a clip of samples/ that the host's ffprobe reads, and the window must still be running
# without a display after five seconds. Then man-db is added to read the manual page.
# Usage: fresh-install.sh PACKAGE [DIRECTORY], the chroot made in DIRECTORY (a new one under
# /var/tmp by default); it needs root.
set -euo pipefail
if (($# < 1)); then
  echo "usage: scripts/fresh-install.sh PACKAGE [DIRECTORY]" >&2
  exit 2
fi
package=$(realpath "$1")
cd "$(dirname "$0")/.."
scripts/setup.sh debootstrap ffmpeg
root=${2:-$(mktemp -d /var/tmp/quintorel-bookworm.XXXXXX)}
mirror=$(grep -hv '^\s*#' /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
  grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}

echo "fresh-install: Debian 12 from $mirror in $root" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

cp "$package" "$root/tmp/"
rm -rf "$root/tmp/samples" && cp -r samples "$root/tmp/samples"
in_root apt-get update -q
in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$package")"

in_root sh -c 'cd /tmp && quintorel-cli -r 12 -o samples.avi samples'
echo "fresh-install: the clip as ffprobe reads it:"
ffprobe -v error -select_streams v:0 -count_frames \
  -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames \
  -of default=noprint_wrappers=1 "$root/tmp/samples.avi"

status=0
in_root sh -c 'cd /tmp/samples && QT_QPA_PLATFORM=offscreen timeout 5 quintorel' || status=$?
if ((status != 124)); then
  echo "fresh-install: quintorel ended with status $status before five seconds" >&2
  exit 1
fi
echo "fresh-install: quintorel was still running after five seconds"

in_root apt-get install -y -q --no-install-recommends man-db >/dev/null
in_root sh -c 'MANWIDTH=80 man -P cat quintorel-cli' | head -n 8
echo "fresh-install: all checks passed"
