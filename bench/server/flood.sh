#!/usr/bin/env bash
# Reads under abuse: 16 connections read the signed notice list while 8 connections loop password
# logins with random unregistered numbers and 1 connection sends bodies of a million one-byte
# chunks. Prints the reads' p50 and p99 beside the same reads on an idle server, and the server's
# RSS growth. Release build; the server runs with its default limits.
#
#   bench/server/flood.sh        BUILD=build/server/release DURATION=20
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/server/common.sh
duration=${DURATION:-20}

start_server flood
notice="$server_url/api/system/notice/query"
port=${server_url##*:}
sign_headers=(-H "time: $sign_time" -H "sign: $sign")

latency() {  # FILE: "p50_ms p99_ms"
  awk 'function ms(v) { if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 } if (v ~ /ms$/) { sub(/ms$/, "", v); return v } sub(/s$/, "", v); return v * 1000 }
       $1 == "50%" { p50 = ms($2) } $1 == "99%" { p99 = ms($2) } END { print p50, p99 }' "$1"
}

curl -sf "${sign_headers[@]}" "$notice" >/dev/null
wrk -t1 -c16 -d"${duration}s" --latency "${sign_headers[@]}" "$notice" >"$work/idle.wrk"
read -r idle_p50 idle_p99 < <(latency "$work/idle.wrk")
idle_rate=$(awk '/^Requests\/sec:/ { print $2 }' "$work/idle.wrk")

rss_before=$(rss_kib "$server_pid")
wrk -t1 -c8 -d"${duration}s" -s bench/server/login_flood.lua "${sign_headers[@]}" "$server_url" >"$work/logins.wrk" &
logins=$!
python3 bench/server/chunk_flood.py "$port" "$duration" "$sign_time" "$sign" >"$work/chunks.out" &
chunks=$!
wrk -t1 -c16 -d"${duration}s" --latency "${sign_headers[@]}" "$notice" >"$work/load.wrk"
wait "$logins" "$chunks"
rss_after=$(rss_kib "$server_pid")
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$server_pid/status")
read -r load_p50 load_p99 < <(latency "$work/load.wrk")
load_rate=$(awk '/^Requests\/sec:/ { print $2 }' "$work/load.wrk")

printf '%-28s %10s %10s %10s\n' "notice reads, 16 conn." "req/s" "p50 ms" "p99 ms"
printf '%-28s %10.0f %10.2f %10.2f\n' idle "$idle_rate" "$idle_p50" "$idle_p99"
printf '%-28s %10.0f %10.2f %10.2f\n' "under the floods" "$load_rate" "$load_p50" "$load_p99"
printf 'p99 under load / idle: %.2f\n' "$(python3 -c "print($load_p99 / $idle_p99)")"
grep '^login replies' "$work/logins.wrk" || true
awk '/^Requests\/sec:/ { print "login requests/s: " $2 }' "$work/logins.wrk"
cat "$work/chunks.out"
printf 'server RSS: %d KiB before the floods, %d KiB after (growth %d KiB), peak %d KiB\n' \
  "$rss_before" "$rss_after" "$((rss_after - rss_before))" "$peak"
echo "(${duration}s each phase; load average $(cut -d' ' -f1-3 /proc/loadavg))"
