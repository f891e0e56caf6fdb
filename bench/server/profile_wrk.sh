#!/usr/bin/env bash
# Cost of one ordinary API request: a signed, authorised GET /api/usercenter/profile on the release
# server, beside nginx serving the same reply bytes as a static file, in one run, wrk with 64
# connections. Prints both rates, the ratio and the p99 latencies.
#
#   bench/server/profile_wrk.sh                 SQLite in a temporary folder
#   LANXI_BENCH_PG=postgresql://… bench/server/profile_wrk.sh
#   BUILD=build/server/release DURATION=10s CONNECTIONS=64 THREADS=2
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/server/common.sh
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}

# All 64 connections come from 127.0.0.1: no per-address cap.
start_server api --max-connections-per-address 0
token=$(log_in api 13800138000)
headers=(-H "time: $sign_time" -H "sign: $sign" -H "Authorization: Bearer $token")
target="$server_url/api/usercenter/profile"

curl -sf "${headers[@]}" "$target" >"$work/profile.json"
grep -q '"code":200' "$work/profile.json" || { cat "$work/profile.json" >&2; exit 1; }
serve_static "$work/profile.json"

curl -sf "${headers[@]}" "$target" >/dev/null  # warm the statements of every session
read -r api_rate api_p99 < <(measure api "$connections" "$target" "${headers[@]}")
read -r nginx_rate nginx_p99 < <(measure nginx "$connections" "$static_url")
grep -c '^access GET /api/usercenter/profile 200 code=200 ' "$work/api.err" >"$work/lines" || true

database=SQLite
[ -n "${LANXI_BENCH_PG:-}" ] && database=PostgreSQL
printf '%-40s %12s %10s\n' "" "req/s" "p99 ms"
printf '%-40s %12.0f %10.2f\n' "lanxi-server GET profile ($database)" "$api_rate" "$api_p99"
printf '%-40s %12.0f %10.2f\n' "nginx, the same $(stat -c %s "$work/profile.json") bytes" "$nginx_rate" "$nginx_p99"
printf 'ratio %.2f; %s access-log lines; %s connections, wrk -t%s, %s each; load average %s\n' \
  "$(python3 -c "print($api_rate / $nginx_rate)")" "$(cat "$work/lines")" "$connections" "$threads" "$duration" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
