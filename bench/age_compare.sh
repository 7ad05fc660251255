#!/bin/sh
# scrivlet-crypt's ".zeks" encrypt and decrypt against age on the same 256 MiB file:
# five timed runs of each, medians printed.
#
# The key derivation is timed apart (a check of a tiny ".zeks" file, which is the
# derivation and a header) and subtracted from our figures, so that they compare the
# stream with age's: age with a recipient key derives nothing from a passphrase. The
# derivation's time wavers on a busy machine, so the stream is also timed directly
# with the tests' build of the tool, whose new files have the least key cost (its
# decrypt then derives in a millisecond): same code, no derivation to subtract.
# Our encrypt and decrypt end with an fsync of the output (the atomic write); age does
# not, so age is timed twice: alone, and followed by `sync FILE` (an fsync of its
# output). On /dev/shm an fsync costs next to nothing; run with TMPDIR on a disk to see
# it count.
#
# Usage: bench/age_compare.sh [scrivlet-crypt [least-cost build]]
#   defaults: build/src/cli/scrivlet-crypt and build/tests/cli/scrivlet-crypt-least-cost
#   (the second is left out when it is not there)
# Every output is removed before each timed run, so that no run pays for freeing the
# last one's file. Needs age and age-keygen on PATH (for the benchmark only).

set -eu

tool=${1:-build/src/cli/scrivlet-crypt}
least_cost=${2:-build/tests/cli/scrivlet-crypt-least-cost}
[ -x "$least_cost" ] || least_cost=
runs=5
size_mib=256

for command in age age-keygen "$tool"; do
  if ! command -v "$command" >/dev/null 2>&1; then
    echo "age_compare: $command not found" >&2
    exit 1
  fi
done

base=${TMPDIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=/tmp
work=$(mktemp -d "$base/age-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

echo "work folder: $work"
head -c "$((size_mib << 20))" /dev/urandom >"$work/plain"
printf '%s\n' "A code text for the comparison with age, long enough for a key." >"$work/code.txt"
age-keygen -o "$work/key.txt" 2>/dev/null
recipient=$(age-keygen -y "$work/key.txt")
printf 'tiny' >"$work/tiny.txt"
"$tool" encrypt --code-file "$work/code.txt" "$work/tiny.txt" "$work/tiny.zeks"

# Seconds taken by the command given, to the millisecond.
seconds() {
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000)) | awk '{ printf "%.3f\n", $1 / 1000 }'
}

# The median of the numbers on standard input.
median() {
  sort -n | awk '{ value[NR] = $1 } END { if (NR % 2) print value[(NR + 1) / 2]; else printf "%.3f\n", (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

age_encrypt_and_sync() {
  age -r "$recipient" -o "$work/out.age" "$work/plain" && sync "$work/out.age"
}
age_decrypt_and_sync() {
  age -d -i "$work/key.txt" -o "$work/back.age.txt" "$work/out.age" && sync "$work/back.age.txt"
}

: >"$work/kdf"
: >"$work/ours-encrypt"
: >"$work/ours-decrypt"
: >"$work/age-encrypt"
: >"$work/age-decrypt"
: >"$work/age-encrypt-sync"
: >"$work/age-decrypt-sync"
: >"$work/stream-encrypt"
: >"$work/stream-decrypt"
for run in $(seq "$runs"); do
  echo "run $run of $runs"
  seconds "$tool" check --code-file "$work/code.txt" "$work/tiny.zeks" >>"$work/kdf"
  rm -f "$work/out.zeks" "$work/back.txt"
  seconds "$tool" encrypt --code-file "$work/code.txt" "$work/plain" "$work/out.zeks" >>"$work/ours-encrypt"
  seconds "$tool" decrypt --code-file "$work/code.txt" "$work/out.zeks" "$work/back.txt" >>"$work/ours-decrypt"
  cmp -s "$work/plain" "$work/back.txt" || { echo "age_compare: our round trip differs" >&2; exit 1; }
  rm -f "$work/out.zeks" "$work/back.txt"
  if [ -n "$least_cost" ]; then
    seconds "$least_cost" encrypt --code-file "$work/code.txt" "$work/plain" "$work/out.zeks" >>"$work/stream-encrypt"
    seconds "$least_cost" decrypt --code-file "$work/code.txt" "$work/out.zeks" "$work/back.txt" >>"$work/stream-decrypt"
    rm -f "$work/out.zeks" "$work/back.txt"
  fi
  rm -f "$work/out.age" "$work/back.age.txt"
  seconds age -r "$recipient" -o "$work/out.age" "$work/plain" >>"$work/age-encrypt"
  seconds age -d -i "$work/key.txt" -o "$work/back.age.txt" "$work/out.age" >>"$work/age-decrypt"
  cmp -s "$work/plain" "$work/back.age.txt" || { echo "age_compare: age's round trip differs" >&2; exit 1; }
  rm -f "$work/out.age" "$work/back.age.txt"
  seconds age_encrypt_and_sync >>"$work/age-encrypt-sync"
  seconds age_decrypt_and_sync >>"$work/age-decrypt-sync"
  rm -f "$work/out.age" "$work/back.age.txt"
done

kdf=$(median <"$work/kdf")
ours_encrypt=$(median <"$work/ours-encrypt")
ours_decrypt=$(median <"$work/ours-decrypt")
age_encrypt=$(median <"$work/age-encrypt")
age_decrypt=$(median <"$work/age-decrypt")
age_encrypt_sync=$(median <"$work/age-encrypt-sync")
age_decrypt_sync=$(median <"$work/age-decrypt-sync")
stream_encrypt=
stream_decrypt=
if [ -n "$least_cost" ]; then
  stream_encrypt=$(median <"$work/stream-encrypt")
  stream_decrypt=$(median <"$work/stream-decrypt")
fi

awk -v kdf="$kdf" -v oe="$ours_encrypt" -v od="$ours_decrypt" -v ae="$age_encrypt" -v ad="$age_decrypt" \
  -v aes="$age_encrypt_sync" -v ads="$age_decrypt_sync" -v size="$size_mib" -v runs="$runs" \
  -v se="$stream_encrypt" -v sd="$stream_decrypt" 'BEGIN {
  printf "\nmedians of %d runs, %d MiB, seconds\n", runs, size
  printf "  key derivation (check of a tiny .zeks file)  %7.3f\n", kdf
  printf "  %-10s %9s %9s %9s %9s %11s %13s\n", "", "ours", "ours-KDF", "age", "age+sync", "ratio/age", "ratio/age+sync"
  printf "  %-10s %9.3f %9.3f %9.3f %9.3f %11.2f %13.2f\n", "encrypt", oe, oe - kdf, ae, aes, (oe - kdf) / ae, (oe - kdf) / aes
  printf "  %-10s %9.3f %9.3f %9.3f %9.3f %11.2f %13.2f\n", "decrypt", od, od - kdf, ad, ads, (od - kdf) / ad, (od - kdf) / ads
  if (se != "") {
    printf "  stream only (least-cost build; ours with its fsync):\n"
    printf "  %-10s %9.3f %9s %9.3f %9.3f %11.2f %13.2f\n", "encrypt", se, "", ae, aes, se / ae, se / aes
    printf "  %-10s %9.3f %9s %9.3f %9.3f %11.2f %13.2f\n", "decrypt", sd, "", ad, ads, sd / ad, sd / ads
  }
}'
