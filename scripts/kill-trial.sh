#!/usr/bin/env bash
# Kills scrivlet-crypt with SIGKILL at random instants of `encrypt --force` and
# `decrypt --force` over an existing output of a few megabytes, and counts what each
# kill left: files beside the output other than the output itself (debris), and
# outputs that hold neither the old nor the complete new bytes (torn).
#
#   scripts/kill-trial.sh PATH/TO/scrivlet-crypt [KILLS PER COMMAND] [MEGABYTES]
set -euo pipefail

tool=$(realpath "$1")
kills=${2:-50}
megabytes=${3:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

printf '%s' 'The quick brown fox jumps over the lazy dog 0123456789' > "$work/code.txt"
head -c $((megabytes * 1024 * 1024)) /dev/urandom | base64 > "$work/plain.txt"
"$tool" encrypt --code-file "$work/code.txt" "$work/plain.txt" "$work/cipher.zek5"

# Each command: input, output, the output's old bytes and its new bytes.
trial() {
  local command=$1 input=$2 target=$3 old=$4 new=$5
  local started ended duration debris=0 torn=0 kept=0 replaced=0 names=""
  find "$work/out" -mindepth 1 -delete
  cp "$old" "$target"
  started=$(date +%s%N)
  "$tool" "$command" --force --code-file "$work/code.txt" "$input" "$target"
  ended=$(date +%s%N)
  duration=$(( (ended - started) / 1000 ))   # microseconds
  for ((i = 0; i < kills; i++)); do
    cp "$old" "$target"
    sync -f "$target"
    local delay=$(( RANDOM * 32768 + RANDOM ))
    delay=$(( delay % (duration * 11 / 10 + 1) ))
    "$tool" "$command" --force --code-file "$work/code.txt" "$input" "$target" &
    local pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if cmp -s "$target" "$old"; then
      kept=$((kept + 1))
    elif cmp -s "$target" "$new"; then
      replaced=$((replaced + 1))
    else
      torn=$((torn + 1))
    fi
    local left
    left=$(find "$work/out" -mindepth 1 -maxdepth 1 ! -path "$target" -printf '%f\n')
    if [ -n "$left" ]; then
      debris=$((debris + $(wc -l <<<"$left")))
      [ ${#names} -gt 60 ] || names+=" $(tr '\n' ' ' <<<"$left")"
    fi
    find "$work/out" -mindepth 1 -maxdepth 1 ! -path "$target" -delete
  done
  echo "$command: $kills kills over $((duration * 11 / 10 / 1000)) ms: old $kept, new $replaced, torn $torn, files left $debris${names:+ (${names# }...)}"
}

trial encrypt "$work/plain.txt" "$work/out/doc.zek5" "$work/plain.txt" "$work/cipher.zek5"
trial decrypt "$work/cipher.zek5" "$work/out/doc.txt" "$work/cipher.zek5" "$work/plain.txt"
