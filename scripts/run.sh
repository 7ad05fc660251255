#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scrivlet in the current folder
# (the program keeps its settings and bookmarks in the folder it starts in).
set -euo pipefail
here=$(pwd)
project=$(cd "$(dirname "$0")/.." && pwd)
SCRIVLET_BUILD_DIR=${SCRIVLET_BUILD_DIR:-$project/build} bash "$project/scripts/build.sh"
cd "$here"
exec "${SCRIVLET_BUILD_DIR:-$project/build}/scrivlet"
