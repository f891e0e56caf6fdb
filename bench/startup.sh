#!/usr/bin/env bash
# Start-up time to the first shown screen and peak resident memory of the client, beside a minimal
# Qt Widgets + Qt Charts window, on the offscreen platform, in one run.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (BUILD_DIR defaults to build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-20}
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
probe=$build/bench/startup_probe
minimal=$build/bench/minimal_window

measure() {
  local program=$1 total=0 rss=0 line
  for _ in $(seq 1 "$runs"); do
    line=$("$program" 2>/dev/null | grep '^ready_ms=')
    total=$((total + $(sed -E 's/ready_ms=([0-9]+).*/\1/' <<<"$line")))
    rss=$((rss + $(sed -E 's/.*peak_rss_kb=([0-9]+)/\1/' <<<"$line")))
  done
  echo "$((total / runs)) $((rss / runs))"
}

read -r app_ms app_kb < <(measure "$probe")
read -r min_ms min_kb < <(measure "$minimal")
printf '%-22s %10s %14s\n' program "ready (ms)" "peak RSS (MiB)"
printf '%-22s %10d %14.1f\n' lanxi "$app_ms" "$(bc -l <<<"$app_kb/1024")"
printf '%-22s %10d %14.1f\n' "minimal Qt window" "$min_ms" "$(bc -l <<<"$min_kb/1024")"
printf 'ratio: time %.2f, memory %.2f (over %d runs each)\n' "$(bc -l <<<"$app_ms/$min_ms")" \
  "$(bc -l <<<"$app_kb/$min_kb")" "$runs"
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" "$probe" "$minimal"
fi
