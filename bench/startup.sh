#!/usr/bin/env bash
# Start-up of the client as a whole process: from exec to the first painted screen and the exit,
# with the peak resident memory, beside a minimal Qt Widgets + Qt Charts window, on the offscreen
# platform, in one run.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (BUILD_DIR defaults to build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-10}
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
probe=$build/bench/startup_probe
minimal=$build/bench/minimal_window

# Prints the mean wall time of whole runs in µs and the mean peak RSS in KiB. The two programs
# take turns, so a busy moment of the machine falls on both.
measure() {
  local -n total_us=$2 total_kb=$3
  local start end line
  start=$(date +%s%N)
  line=$("$1" 2>/dev/null | grep '^ready_ms=')
  end=$(date +%s%N)
  total_us=$((total_us + (end - start) / 1000))
  total_kb=$((total_kb + $(sed -E 's/.*peak_rss_kb=([0-9]+)/\1/' <<<"$line")))
}

app_us=0 app_kb=0 min_us=0 min_kb=0
"$probe" >/dev/null 2>&1; "$minimal" >/dev/null 2>&1  # warm the page cache
for _ in $(seq 1 "$runs"); do
  measure "$probe" app_us app_kb
  measure "$minimal" min_us min_kb
done
printf '%-22s %10s %14s\n' program "run (s)" "peak RSS (MiB)"
printf '%-22s %10.3f %14.1f\n' lanxi "$(bc -l <<<"$app_us/$runs/1000000")" "$(bc -l <<<"$app_kb/$runs/1024")"
printf '%-22s %10.3f %14.1f\n' "minimal Qt window" "$(bc -l <<<"$min_us/$runs/1000000")" \
  "$(bc -l <<<"$min_kb/$runs/1024")"
printf 'ratio: time %.2f, memory %.2f (%d runs each)\n' "$(bc -l <<<"$app_us/$min_us")" \
  "$(bc -l <<<"$app_kb/$min_kb")" "$runs"
