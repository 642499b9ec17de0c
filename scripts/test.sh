#!/usr/bin/env bash
# Builds and runs every test CI checks: the C++ files' formatting, the suite (built with
# warnings as errors), the suite again under the sanitizers, the tests that run work on several
# threads under ThreadSanitizer, and a minute of fuzzing the BMP decoder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
# A new warning fails CI, as the build is warning-free.
scripts/build.sh build -DQUINTOREL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
scripts/sanitize.sh
scripts/tsan.sh
scripts/fuzz.sh 60
