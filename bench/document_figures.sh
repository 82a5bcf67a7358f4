#!/usr/bin/env bash
# The figures of the picture being edited, on a 24-megapixel photo:
#   bench/document_figures.sh [build-dir]
# 1. Quick Fix against one plain pass over the same pixels (histogram read
#    and table write), in one Google Benchmark run.
# 2. 21 edits (Quick Fix and turns), undo all and redo all: step times and
#    peak memory, in a process of its own.
# 3. A lossless right turn file to file as a whole command, in turn with
#    jpegtran -rotate 90 -copy all on the same file.
# 4. The main window's longest event-loop stall while the photo is turned,
#    Quick-Fixed and saved (the long steps run off the window's thread).
set -euo pipefail
build=${1:-build}
export PALVO_BENCH_DIR=${PALVO_BENCH_DIR:-${TMPDIR:-/tmp}/palvo-bench}
bench="$build/bench/bench_document"

echo "== Quick Fix against one plain pass =="
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo
echo "== 21 edits, undo all, redo all =="
"$bench" --history

echo
echo "== lossless right turn, file to file (process start included) =="
photo="$PALVO_BENCH_DIR/photo_6000x4000.jpg"
for i in 1 2 3 4 5; do
  /usr/bin/time -f "ours     %e s wall, %U+%S s cpu, %M KB peak" \
    "$bench" --rotate "$photo" "$PALVO_BENCH_DIR/turned_ours.jpg"
  /usr/bin/time -f "jpegtran %e s wall, %U+%S s cpu, %M KB peak" \
    jpegtran -rotate 90 -copy all -outfile "$PALVO_BENCH_DIR/turned_jpegtran.jpg" "$photo"
done

echo
echo "== the window's longest event-loop stall: turn, Quick Fix, turn, save =="
QT_QPA_PLATFORM=offscreen "$build/bench/bench_window_stall"
