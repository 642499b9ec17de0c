#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, given the same arguments) and checks it: the
# files it installs, its dependencies, the desktop entry, the AppStream metainfo and the manual
# pages as their validators read them, and lintian, which must report no error. Lintian's
# warnings and notes are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh lintian
package=$(bash scripts/package.sh "$@" | tail -n 1)
echo "check-package: $package"
failed=0
fail() {
  echo "check-package: FAILED: $*" >&2
  failed=1
}

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for path in ./usr/bin/quintorel ./usr/bin/quintorel-cli \
    ./usr/share/applications/quintorel.desktop \
    ./usr/share/icons/hicolor/scalable/apps/quintorel.svg \
    ./usr/share/metainfo/io.github.quintorel.quintorel.metainfo.xml \
    ./usr/share/man/man1/quintorel.1.gz ./usr/share/man/man1/quintorel-cli.1.gz \
    ./usr/share/doc/quintorel/copyright ./usr/share/doc/quintorel/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package does not install $path"
done
for size in 16 32 48 64 128 256; do
  grep -qxF "./usr/share/icons/hicolor/${size}x$size/apps/quintorel.png" <<<"$contents" ||
    fail "the package does not install the ${size}x$size icon"
done

depends=$(dpkg-deb -f "$package" Depends)
echo "check-package: Depends: $depends"
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for dependency in libc6 libstdc++6 libimagequant0 libspng0 libturbojpeg0 libqt6core6 libqt6gui6 \
    libqt6widgets6 fonts-ipafont-gothic qt6-translations-l10n; do
  grep -qxF "$dependency" <<<"$depended" || fail "no dependency on $dependency"
done
for field in Version:1.0.0 Section:graphics Architecture:amd64; do
  name=${field%%:*} value=${field#*:}
  [[ $(dpkg-deb -f "$package" "$name") == "$value" ]] || fail "$name is not $value"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/quintorel.desktop" || fail "desktop-file-validate"
for size in 16 32 48 64 128 256; do
  [[ $(identify -format '%wx%h' "$share/icons/hicolor/${size}x$size/apps/quintorel.png") == \
     "${size}x$size" ]] || fail "the ${size}x$size icon is not $size pixels square"
done
# No display is needed to ask the window program for its version.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quintorel" --version) ||
  fail "quintorel --version without a display"
[[ $version == "quintorel 1.0.0" ]] || fail "quintorel --version printed \"$version\""
appstreamcli validate --no-net --pedantic \
  "$share/metainfo/io.github.quintorel.quintorel.metainfo.xml" || fail "appstreamcli validate"
for page in "$share"/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" \
    2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man reports for $(basename "$page"): $warnings"
  lexgrog "$page" >/dev/null || fail "no whatis entry in $(basename "$page")"
done

# Run as root, lintian adds that this is not recommended: a line not about the package.
report=$(lintian --pedantic --display-info "$package" 2>&1 |
  grep -v 'running with root privileges' || true)
echo "check-package: lintian:"
echo "${report:-  (nothing reported)}"
if grep -q '^E:' <<<"$report"; then fail "lintian reports errors"; fi

if ((failed)); then exit 1; fi
echo "check-package: all checks passed"
