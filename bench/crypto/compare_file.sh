#!/usr/bin/env bash
# Encrypts and decrypts one large file with telvarin-crypt against a durable
# copy of the same bytes (`dd bs=1M conv=fsync` into a new file), in ROUNDS
# rounds, and prints each round's wall times and their ratios to the copy of
# the same round, then the medians. Then the same file against
# `openssl enc -bf-ecb` (same 16-byte key, raw key, no padding options), and
# the re-key in one pass (`rekey`) against the two steps it replaces (decrypt
# to disk, then encrypt). Wall time, processor time and peak memory of each
# run come from /usr/bin/time -v.
#
#   bench/crypto/compare_file.sh [SIZE_MIB] [BUILD_DIR] [ROUNDS]
#
# SIZE_MIB defaults to 1024, ROUNDS to 3. With QUICK=1 only the rounds
# against the durable copy run. The test files live in a private folder under
# ${TMPDIR:-/tmp} (put it on the disk to be measured) that is removed at the
# end. telvarin-crypt flushes its output to disk before renaming (crash
# safety) and openssl does not, so a `sync` runs before every timed command
# and the figures are also given with a `sync` after openssl's run.
#
# An encryption or decryption also deletes its source once the new file is
# complete, which the copy does not; each round also times the deletion of
# the copy (a file of the same size) to show what that part costs here, and
# gives the ratios to the whole in-place work done by plain tools: the
# durable copy plus the removal of its source. The floor line gives what no
# writer could beat with this cipher on this machine at that moment: the pass
# that writes nothing (`verify`) plus the deletion, against the same plain
# work; and the cores `verify` had (its processor time over its wall time),
# since the pass is bound by the processor and other work on the machine
# takes cores from it, not from the copy, which waits for the disk.
set -euo pipefail
size_mib=${1:-1024}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build/release}
rounds=${3:-3}
tool=$build/src/tools/crypt/telvarin-crypt
writer=$build/bench/crypto/writer_copy # optional: the writer alone
[ -x "$tool" ] || { echo "build telvarin-crypt first ($tool)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (package 'time')" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/telvarin-crypt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
key=benchmark-pass16
printf '%s\n' "$key" > "$work/.pw"
keyhex=$(printf '%s' "$key" | od -An -tx1 | tr -d ' \n')
ossl=(openssl enc -provider legacy -provider default -bf-ecb -K "$keyhex")

head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/big.bin"
cp "$work/big.bin" "$work/ref.bin"
sync

# run LABEL COMMAND...: prints the wall time, the processor time (user +
# system, which stays meaningful when other work loads the machine) and the
# peak resident memory.
run() {
  local label=$1; shift
  sync
  /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null
  local wall user sys rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
  sys=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-40s %10s %7.2f s %7.2f s %9s KiB\n' "$label" "$wall" "$user" "$sys" "$rss"
  # For ratios: wall and processor seconds of this run.
  last_wall=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  last_cpu=$(echo "$user $sys" | awk '{ print $1 + $2 }')
}

echo "file: ${size_mib} MiB, $(nproc) cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %10s %9s %9s %13s\n' "run" "wall" "user" "system" "peak memory"

# Rounds against the durable copy. Each round starts from the plain file
# (in the page cache, as for the copy) and ends with it decrypted back.
# Every timed command reads a source that is in the page cache (telvarin-crypt
# gives back the pages of what it writes, so the container would not be).
# Two runs split an encryption or decryption into its parts: `verify` times
# the pass alone, reading and deciphering without writing (the processor's
# part), and writer_copy (when built) copies the file through the crash-safe
# writer without any cipher (the disk's part).
warm() { cat "$1" > /dev/null; }
ratios=()
for ((r = 1; r <= rounds; r++)); do
  rm -f "$work/copy.bin"
  warm "$work/big.bin"
  run "round $r: dd conv=fsync (durable copy)" dd if="$work/big.bin" of="$work/copy.bin" bs=1M conv=fsync status=none
  dd_wall=$last_wall
  run "round $r: rm of the copy" rm "$work/copy.bin"
  rm_wall=$last_wall
  if [ -x "$writer" ]; then
    warm "$work/big.bin"
    run "round $r: crash-safe writer alone (copy)" "$writer" "$work/big.bin" "$work/copy.bin"
    wr_wall=$last_wall
    rm -f "$work/copy.bin"
  else
    wr_wall=0
  fi
  warm "$work/big.bin"
  run "round $r: telvarin-crypt encrypt" "$tool" encrypt -q --password-file "$work/.pw" "$work/big.bin"
  enc_wall=$last_wall
  warm "$work/big.bin_"
  run "round $r: telvarin-crypt verify (no writing)" "$tool" verify -q --password-file "$work/.pw" "$work/big.bin_"
  ver_wall=$last_wall ver_cpu=$last_cpu
  warm "$work/big.bin_"
  run "round $r: telvarin-crypt decrypt" "$tool" decrypt -q --password-file "$work/.pw" "$work/big.bin_"
  dec_wall=$last_wall
  cmp "$work/big.bin" "$work/ref.bin"
  ratios+=("$(awk -v d="$dd_wall" -v e="$enc_wall" -v x="$dec_wall" -v m="$rm_wall" -v v="$ver_wall" -v w="$wr_wall" -v vc="$ver_cpu" \
    'BEGIN { printf "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", d, e / d, x / d, m / d, m, v / d, w / d, e / (d + m), x / (d + m), (v + m) / (d + m), vc / v }')")
  set -- ${ratios[-1]}
  printf 'round %d: encrypt %.2fx, decrypt %.2fx the durable copy (%.2f s); verify %.2fx; writer alone %.2fx; deleting a file this size %.2fx (%.2f s)\n' \
    "$r" "$2" "$3" "$1" "$6" "$7" "$4" "$5"
  printf 'round %d: encrypt %.2fx, decrypt %.2fx the in-place work of plain tools (copy + removal, %.2f s)\n' \
    "$r" "$8" "$9" "$(awk -v d="$1" -v m="$5" 'BEGIN { print d + m }')"
  # The floor of a one-pass encryption or decryption here: the pass without
  # writing, then deleting the source; and how many cores the pass had.
  printf 'round %d: floor (verify + deletion) %.2fx the in-place work of plain tools; verify had %.2f cores\n' \
    "$r" "${10}" "${11}"
done
printf '%s\n' "${ratios[@]}" | awk -v n="$rounds" '
  { d[NR] = $1; e[NR] = $2; x[NR] = $3; m[NR] = $5; v[NR] = $6; w[NR] = $7; ei[NR] = $8; xi[NR] = $9; f[NR] = $10; c[NR] = $11 }
  function median(a,   i, j, t, k) {
    k = 0; for (i in a) s[++k] = a[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return k % 2 ? s[(k + 1) / 2] : (s[k / 2] + s[k / 2 + 1]) / 2
  }
  END {
    printf "median of %d rounds: encrypt %.2fx, decrypt %.2fx the durable copy (copy %.2f s); verify %.2fx; writer alone %.2fx; deletion %.2f s\n", \
      n, median(e), median(x), median(d), median(v), median(w), median(m)
    printf "median of %d rounds: encrypt %.2fx, decrypt %.2fx the in-place work of plain tools (dd conv=fsync, then rm of the source)\n", \
      n, median(ei), median(xi)
    printf "median of %d rounds: floor (verify + deletion) %.2fx the in-place work of plain tools; verify had %.2f cores\n", \
      n, median(f), median(c)
  }'
echo "load average after the rounds: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "${QUICK:-0}" = 1 ] && exit 0

run "telvarin-crypt encrypt" "$tool" encrypt -q --password-file "$work/.pw" "$work/big.bin"
run "telvarin-crypt decrypt" "$tool" decrypt -q --password-file "$work/.pw" "$work/big.bin_"
cmp "$work/big.bin" "$work/ref.bin"
run "openssl enc -bf-ecb (encrypt)" "${ossl[@]}" -e -in "$work/ref.bin" -out "$work/ref.bf"
run "openssl enc -bf-ecb -d (decrypt)" "${ossl[@]}" -d -in "$work/ref.bf" -out "$work/ref.out"
cmp "$work/ref.out" "$work/ref.bin"
run "openssl enc -bf-ecb (encrypt) + sync" sh -c "$(printf '%q ' "${ossl[@]}") -e -in '$work/ref.bin' -out '$work/ref2.bf' && sync"

# Re-key: one streamed pass from the old container to the new one, against
# the two steps it replaces, on the same file in the same run.
mkdir "$work/folder"
mv "$work/big.bin" "$work/folder/big.bin"
"$tool" encrypt -q --password-file "$work/.pw" "$work/folder/big.bin" > /dev/null
printf '%s\n' "other-password16" > "$work/.pw2"
run "two steps: decrypt, then encrypt" sh -c "'$tool' decrypt -q --password-file '$work/.pw' '$work/folder/big.bin_' >/dev/null && '$tool' encrypt -q --password-file '$work/.pw' '$work/folder/big.bin' >/dev/null"
two_wall=$last_wall two_cpu=$last_cpu
run "telvarin-crypt rekey (one pass)" "$tool" rekey -q --password-file "$work/.pw" --new-password-file "$work/.pw2" "$work/folder"
awk -v w="$last_wall" -v c="$last_cpu" -v tw="$two_wall" -v tc="$two_cpu" \
  'BEGIN { printf "rekey against the two steps: wall %.2fx, processor %.2fx\n", w / tw, c / tc }'
