#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "${SCRIVLET_BUILD_DIR:-build}" --output-on-failure -j2
# The suite again with the main window over the older text area, which the new view
# replaces: both must do the same.
SCRIVLET_TEXT_VIEW=memo ctest --test-dir "${SCRIVLET_BUILD_DIR:-build}" --output-on-failure -j2
