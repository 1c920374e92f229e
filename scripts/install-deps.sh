#!/usr/bin/env bash
# Installs what the build, the app and the test suites need: Debian packages and,
# once the interface exists, its npm packages from the committed lock file.
# Works as root and, for a person, through sudo. Installs only what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

DEBIAN_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  # packages: dpkg-shlibdeps and file find the Debian package's dependencies
  dpkg-dev file
  # core libraries
  libsqlite3-dev rapidjson-dev
  libcurl4-openssl-dev libssl-dev libsecret-1-dev libbrotli-dev
  libcpp-httplib-dev libarchive-dev
  # desktop host
  libgtk-4-dev libwebkitgtk-6.0-dev libepoxy-dev libx11-dev libwayland-dev
  # the faces the stylesheet names after the Windows ones: Noto Sans, Serif and Devanagari; DejaVu Sans Mono
  fonts-noto-core fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev googletest libbenchmark-dev libicu-dev
  xvfb xauth xdotool libxtst-dev webkit2gtk-driver dbus gnome-keyring
  # the host test sets a Hindi keyboard layout beside a Latin one (setxkbmap)
  x11-xkb-utils
  # the settings test reads the stored sign-in back from the keyring
  libsecret-tools
  # the host test ends a Wayland compositor under the app
  weston
  # the package check reads the window's class (xprop) and opens the menu entry (gio)
  x11-utils libglib2.0-bin
  chromium python3 openssl
  # fuzz targets: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer for their reports
  clang-14 libclang-rt-14-dev llvm-14
  # lint: clang-tidy over the core and the host
  clang-tidy-14
  # printed certificates: the PDF's text and pages, and its QR code
  poppler-utils zbar-tools
)

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The interface needs Node.js 20 or newer (Debian 12's own is 18).
if [ -f "$here/ui/package.json" ]; then
  if ! command -v node >/dev/null; then
    echo "Node.js 20 or newer is required to build the interface; none was found." >&2
    exit 1
  fi
  major="$(node --version | sed -E 's/^v([0-9]+).*/\1/')"
  if [ "$major" -lt 20 ]; then
    echo "Node.js 20 or newer is required to build the interface; found $(node --version)." >&2
    exit 1
  fi
  stamp="$here/ui/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$here/ui/package-lock.json" -nt "$stamp" ]; then
    (cd "$here/ui" && npm ci --no-audit --no-fund)
  fi
fi
