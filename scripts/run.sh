#!/usr/bin/env bash
# Sets everything up and runs the product: the school server with demo data
# on 127.0.0.1 (TLS with its own certificate authority) and the desktop app
# against it. The server stops when the app exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh

build="${VESTRA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target vestra $( [ -d server ] && echo vestra-server )

data="${VESTRA_DEMO_DATA:-$root/demo-data}"
port="${VESTRA_DEMO_PORT:-8443}"

if [ -f scripts/demo_server.sh ]; then
  # shellcheck source=demo_server.sh
  source scripts/demo_server.sh
  demo_server_prepare "$build" "$data"
  demo_server_start "$build" "$data" "$port"
  trap demo_server_stop EXIT
  "$build/app/vestra" --server "https://127.0.0.1:$port" --ca-cert "$DEMO_CA_CERT" "$@"
else
  "$build/app/vestra" "$@"
fi
