#!/usr/bin/env bash
# Builds the tests that run work on several threads (the core's that make clips, whose frames
# are decoded and converted on several threads, and the window's that add and create on a
# worker thread) with ThreadSanitizer into build-tsan and runs them. Fails on a failing test
# and on any report, also one from quintorel-cli started by a test.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
tests=(frames_in_order_test create_video_test rle8_delta_frames_test clip_palette_test cli_test
       fault_injection_test app/long_work_test app/background_work_test app/work_input_test
       app/preview_test)

cmake -S . -B "$dir" -G Ninja -DQUINTOREL_THREAD_SANITIZE=ON -DQUINTOREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target quintorel-cli "${tests[@]##*/}"

reports=$PWD/$dir/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan:suppressions=$PWD/scripts/tsan-suppressions.txt
export QT_QPA_PLATFORM=offscreen

status=0
# Each executable is run whole: GoogleTest's briefly, Qt Test's as they are.
for t in "${tests[@]}"; do
  case $t in
    app/*) "$dir/tests/$t" || status=$? ;;
    *) "$dir/tests/$t" --gtest_brief=1 || status=$? ;;
  esac
done
if compgen -G "$reports/*" >/dev/null; then
  echo "tsan: ThreadSanitizer reports:" >&2
  cat "$reports"/* >&2
  status=1
fi
exit "$status"
