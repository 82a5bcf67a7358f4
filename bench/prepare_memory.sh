#!/bin/bash
# Peak memory and time of `PSender --prepare` on very large, highly
# compressed pictures (14000 x 14000: a PNG of about 600 KB and an 8-bit
# run-length coded BMP of about 1.6 MB), one at a time and four with
# --jobs 4, for one program or two side by side (say this branch's and
# main's, built in separate build folders).
#
#   bench/prepare_memory.sh BUILD_DIR [OTHER_PSENDER] [WORK_DIR] [RUNS]
#
# Each figure is the median of RUNS runs (default 3) measured by
# /usr/bin/time -v: the peak resident set size and the wall time. The
# pictures are made once (by make_large_pictures) and kept in WORK_DIR.
set -euo pipefail

build=$(realpath "${1:-build}")
other=${2:-}
work=${3:-${TMPDIR:-/tmp}/palvo-prepare-memory}
runs=${4:-3}
psender=$build/bin/PSender
maker=$build/bench/make_large_pictures
for tool in "$psender" "$maker" /usr/bin/time ${other:+"$other"}; do
  [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 2; }
done
mkdir -p "$work/four_png" "$work/four_bmp"
if [ ! -s "$work/large.png" ] || [ ! -s "$work/large_rle.bmp" ]; then
  "$maker" "$work"
fi
for i in 1 2 3 4; do
  cp -f "$work/large.png" "$work/four_png/large_$i.png"
  cp -f "$work/large_rle.bmp" "$work/four_bmp/large_$i.bmp"
done
export QT_QPA_PLATFORM=offscreen

# One run: prints "peak_kB wall_s exit".
measure() {
  local out=$work/out log=$work/time.log code=0
  rm -rf "$out"
  /usr/bin/time -v -o "$log" "$@" --out "$out" >/dev/null 2>&1 || code=$?
  awk -v code="$code" '/Maximum resident/ {kb = $NF}
    /Elapsed \(wall clock\)/ {n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]}
    END {printf "%d %.2f %d\n", kb, s, code}' "$log"
}

median_of() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

report() { # label program args...
  local label=$1 program=$2
  shift 2
  local peaks=() walls=() codes=()
  for _ in $(seq "$runs"); do
    read -r kb s code < <(measure "$program" --prepare "$@")
    peaks+=("$kb") walls+=("$s") codes+=("$code")
  done
  printf '%-28s %8.0f MB %8.2f s   exit %s\n' "$label" \
    "$(printf '%s\n' "${peaks[@]}" | median_of | awk '{print $1 / 1024}')" \
    "$(printf '%s\n' "${walls[@]}" | median_of)" "${codes[*]}"
}

printf '%s\n' "$(ls -l "$work/large.png" "$work/large_rle.bmp" | awk '{print $5, $NF}')"
for program in "$psender" ${other:+"$other"}; do
  echo
  echo "== $program"
  printf '%-28s %11s %10s\n' "case" "peak RSS" "wall"
  report "one PNG 14000x14000" "$program" "$work/large.png"
  report "four PNGs, --jobs 4" "$program" "$work/four_png" --jobs 4
  report "one RLE BMP 14000x14000" "$program" "$work/large_rle.bmp"
  report "four RLE BMPs, --jobs 4" "$program" "$work/four_bmp" --jobs 4
done
