#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12: Debian packages that are
# missing (as root, or through sudo), a Node.js the front-end tools accept (see
# scripts/ensure-node.sh) and the npm packages of package-lock.json.
# Usage: scripts/install-deps.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libssl-dev libargon2-dev argon2 nlohmann-json3-dev libasio-dev
  libcpp-httplib-dev libsecret-1-dev libsndfile1-dev libsamplerate0-dev libbrotli-dev libarchive-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev libidn2-dev
  libvulkan-dev glslc spirv-headers mesa-vulkan-drivers espeak-ng patch
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-pulseaudio gstreamer1.0-pipewire
  pulseaudio pulseaudio-utils
  xvfb xauth imagemagick fonts-dejavu-core fonts-droid-fallback poppler-utils dbus dbus-x11 gnome-keyring libsecret-tools
  sox libsox-fmt-all pciutils desktop-file-utils xdg-utils xdotool x11-utils openbox minisign
  python3 python3-venv python3-pandas python3-requests python3-lxml
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from outside Debian's packages; only ask for it when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/#nodejs/}"); missing=("${missing[@]/#npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/ensure-node.sh "$build"
case "$build" in /*) node_bin="$build/node/node_modules/.bin" ;; *) node_bin="$PWD/$build/node/node_modules/.bin" ;; esac
export PATH="$node_bin:$PATH"

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
