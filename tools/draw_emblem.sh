#!/usr/bin/env bash
# Redraws the emblem images under assets/images/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
g++ -std=c++17 -fPIC "$here/draw_emblem.cpp" -o "$tmp/draw_emblem" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/draw_emblem" "$here/../assets/images"
rm -rf "$tmp"
