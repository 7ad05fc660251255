#!/usr/bin/env bash
# Runs the tests that need an ordinary user as one, when the suite runs as root (as in
# CI): root writes whatever the permission bits say, so those tests skip themselves
# under root and the failure paths they check (a read-only file or folder) would go
# unchecked. Here they must run: a skipped test fails this script.
#
#   scripts/test-unprivileged.sh [build folder, default build]
#
# The account "scrivlet-test" is made when missing. The test programs are copied to a
# folder that account can reach, since the build folder may lie under /root.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-${SCRIVLET_BUILD_DIR:-build}}

# Test programs holding cases that skip themselves as root.
programs=(tests/platform/platform_core_tests)
# Cases that need root (giving a file to another user) and ran in the ordinary suite.
root_only='FileIoTest.KeepsOwnerAndGroup'

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the ordinary test run already covers these cases"
  exit 0
fi

account=scrivlet-test
if ! id -u "$account" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$account"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
mkdir "$scratch/tmp"
chown "$account:" "$scratch/tmp"

status=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  install -m 0755 "$build_dir/$program" "$scratch/$name"
  echo "== $name as $account"
  log="$scratch/$name.log"
  if ! setpriv --reuid="$account" --regid="$account" --init-groups --reset-env \
      env TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen "$scratch/$name" --gtest_filter="-$root_only" >"$log" 2>&1; then
    status=1
  fi
  grep -E '^\[ +(RUN|OK|FAILED|SKIPPED|PASSED) +\]' "$log" | grep -v '^\[ RUN' || true
  if grep -q '^\[  SKIPPED \]' "$log"; then
    echo "!! $name skipped tests as $account"
    status=1
  fi
  [ $status -eq 0 ] || cat "$log"
done
exit $status
