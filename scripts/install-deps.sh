#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # a faster linker for the many test programs
  mold
  # fuzzing: clang with libFuzzer and the sanitizer runtimes; llvm for readable reports
  clang libclang-rt-14-dev llvm
  # Qt 6 and the libraries the program links
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
  libsqlite3-dev libcurl4-openssl-dev libsodium-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  socat python3-aiosmtpd openssl poppler-utils sqlite3
  # the zone data the daylight-saving cases of the tests set
  tzdata
  # fonts with the usual metrics for Arial, Times New Roman, Courier New
  fonts-liberation2
  # running the program without a display, and driving it with real key presses in the
  # end-to-end tests (qt6-qpa-plugins brings Qt's X11 platform), under a real window manager
  xvfb xauth xdotool x11-utils qt6-qpa-plugins openbox
  # the other window managers operators run, whose focus and minimize rules differ from
  # openbox's; KWin needs its stock title bar (Breeze): without it KWin draws windows with no
  # title bar and no buttons to click
  kwin-x11 kwin-style-breeze xfwm4 metacity icewm
  # a session bus for each window manager, as its desktop gives it one (xfwm4 reads its
  # settings through it), and dbus-send to ask a bus who is on it
  dbus-daemon dbus-bin
  # the window manager's own minimize request, which the program sends for the windows a
  # modal window takes with it, and its close request, sent by the end-to-end tests; the
  # program also asks the X server who has the keyboard (libxcb1-dev, which libx11-dev
  # brings, tells it which windows are its own)
  libx11-dev
  # screenshots of the virtual display in the end-to-end tests
  imagemagick
  # spell-checking the notification texts as they are typed
  libhunspell-dev hunspell-en-us
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
