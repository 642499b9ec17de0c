#!/usr/bin/env bash
# Builds the Debian package from a Release build in build-package/ (or the directory given as
# $1, with any further CMake options after it) and prints the package's path as its last line.
# The compiler and linker flags are Debian's own, with every hardening feature.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh dpkg-dev file
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
dir=${1:-build-package}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUINTOREL_BUILD_TESTS=OFF -DQUINTOREL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
cmake --build "$dir" >&2
rm -f "$dir"/quintorel_*.deb
(cd "$dir" && cpack -G DEB >&2)
package=$(ls "$dir"/quintorel_*.deb)
realpath "$package"
