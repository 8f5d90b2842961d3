#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest) offscreen, with a real but
# throw-away keychain. Extra arguments go to ctest (e.g. ./test.sh -R ui.).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
exec dbus-run-session -- ./scripts/with-keyring \
    ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
