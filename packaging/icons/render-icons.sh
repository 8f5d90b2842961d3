#!/usr/bin/env bash
# Renders packaging/icons/tilvara.svg into the committed PNG sizes (assets/icons/app/, compiled
# in for the window icon; also installed for Linux desktops) and packaging/windows/tilvara.ico.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC "$here/render_icons.cpp" -o "$tmp/render_icons" \
    $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
mkdir -p "$root/assets/icons/app" "$root/packaging/windows"
QT_QPA_PLATFORM=offscreen "$tmp/render_icons" "$here/tilvara.svg" "$root/assets/icons/app" \
    "$root/packaging/windows/tilvara.ico"
cp "$here/tilvara.svg" "$root/assets/icons/app/tilvara.svg"
