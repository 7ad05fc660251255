#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks its file list, unpacks it
# and runs the command-line tool from it.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
package=$(ls "$work"/out/*.deb)
echo "package: $(basename "$package")"

dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort > "$work/files"
cat "$work/files"
expected=(
  /usr/bin/scrivlet
  /usr/bin/scrivlet-crypt
  /usr/share/applications/scrivlet.desktop
  /usr/share/icons/hicolor/scalable/apps/scrivlet.svg
  /usr/share/mime/packages/scrivlet-zek5.xml
  /usr/share/mime/packages/scrivlet-zeks.xml
  /usr/share/man/man1/scrivlet-crypt.1
)
for file in "${expected[@]}"; do
  grep -qx "$file" "$work/files" || { echo "missing from the package: $file"; exit 1; }
done

dpkg-deb -f "$package" Depends | grep -q 'libqt6widgets6' || { echo "the package does not depend on Qt Widgets"; exit 1; }

dpkg-deb -x "$package" "$work/root"
"$work/root/usr/bin/scrivlet-crypt" --version
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/scrivlet.desktop"
fi
echo "package OK"
