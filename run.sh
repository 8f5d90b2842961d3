#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client on its embedded demo server.
# Extra arguments go to the client (e.g. ./run.sh --server https://example.org/).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ $# -eq 0 ]; then
    set -- --demo
fi
exec ./build/tilvara "$@"
