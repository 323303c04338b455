#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in three stages:
#   plain  the Release build (build/) and every test
#   fuzz   the libFuzzer programs (build-fuzz/, clang), each fuzzing for a short while
#   asan   the tests again, all but the windows', under AddressSanitizer and
#          UndefinedBehaviorSanitizer (build-asan/); a sanitizer report fails its test
# Any failing stage stops the run with an error. Arguments go to ctest in the plain and
# asan stages (./test.sh -R csv). FULGARA_TEST_STAGES picks stages ("plain asan").
set -euo pipefail
cd "$(dirname "$0")"
# Every stage runs as on a fresh machine with no desktop session, wherever it is started:
# the tests start the displays and buses they need themselves, and none of them may meet the
# session they were started from (its bus, its session manager, its displays, and the desktop
# names by which Qt chooses a theme). XDG_RUNTIME_DIR stays: it belongs to the login, and the
# program's single-instance lock lives there.
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER DISPLAY WAYLAND_DISPLAY \
  XDG_SESSION_ID XDG_SESSION_TYPE XDG_SESSION_CLASS XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP \
  DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
STAGES=${FULGARA_TEST_STAGES:-plain fuzz asan}
JOBS=$(nproc)

wants() {
  [[ " $STAGES " == *" $1 "* ]]
}

banner() {
  printf '\n==== %s ====\n' "$1"
}

# The build's share of a stage, for the CI log (the tests' share is in ctest's summary).
timed_build() {
  local start=$SECONDS
  "$@"
  echo "-- built in $((SECONDS - start)) s"
}

if wants plain; then
  banner "plain build and tests"
  timed_build scripts/build.sh
  (cd build && ctest --output-on-failure -j "$JOBS" -LE waits "$@")
  # The cases that idle through the station's mode timer, each on a display of its own: all at
  # once, whatever the number of cores.
  (cd build && ctest --output-on-failure -j 16 -L waits "$@")
fi

. tests/sanitizers/env.sh

if wants fuzz; then
  banner "fuzzing the parsers of outside input"
  FULGARA_VARIANT=fuzz timed_build scripts/build.sh
  (cd build-fuzz && ctest --output-on-failure -j "$JOBS" -L fuzz)
  # ctest keeps a passing program's output to itself: show each one's closing coverage.
  grep -hE "Testing: |DONE +cov:" build-fuzz/Testing/Temporary/LastTest.log || true
fi

# Last, so that the run ends with the summary of the whole suite.
if wants asan; then
  banner "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  FULGARA_VARIANT=asan timed_build scripts/build.sh
  (cd build-asan && ctest --output-on-failure -j "$JOBS" "$@")
fi
