#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Vestra and
# vestra-server. Idempotent: installs only what is missing, with a single
# package index update when something is.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # client: Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev qt6-charts-dev qt6-pdf-dev
  libgl-dev libqt6opengl6-dev qt6-svg-dev qt6-tools-dev-tools
  # the emoji of the statistics screen's key figures (👥 💰 🚌 ⚠)
  fonts-noto-color-emoji
  # server
  libcpp-httplib-dev nlohmann-json3-dev libsodium-dev libssl-dev
  libsqlite3-dev sqlite3 openssl
  # the event-driven transport: Boost.Beast and Boost.Asio (headers only)
  libboost-dev
  # tests and tools
  libgtest-dev libbenchmark-dev
  xauth xvfb dbus gnome-keyring curl ca-certificates
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
