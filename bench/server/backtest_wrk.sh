#!/usr/bin/env bash
# A backtest of 10 indices over 10 years end to end: POST /api/touzi/zuhe/huice on the release
# server, its demo universe priced by the release simulator, wrk with 16 connections. Prints the
# rate and the p50 and p99 latencies.
#
#   bench/server/backtest_wrk.sh                 SQLite in a temporary folder
#   LANXI_BENCH_PG=postgresql://… bench/server/backtest_wrk.sh
#   BUILD=build/server/release DURATION=10s CONNECTIONS=16 THREADS=2
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/server/common.sh
duration=${DURATION:-10s}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
marketsim_bin="$build/marketsim/lanxi-marketsim"
[ -x "$marketsim_bin" ] || { echo "no $marketsim_bin; build the lanxi-marketsim target too" >&2; exit 1; }

marketsim_port=$(free_port)
"$marketsim_bin" --listen "127.0.0.1:$marketsim_port" >"$work/marketsim.out" 2>"$work/marketsim.err" &
pids+=($!)
for _ in $(seq 50); do grep -q '^listening on' "$work/marketsim.out" && break; sleep 0.1; done

# CONNECTIONS may pass the per-address cap, all from 127.0.0.1: no cap.
start_server huice --max-connections-per-address 0 --market-history-origin "http://127.0.0.1:$marketsim_port"
# The start-up run of the price job fetches every index's closes from 2010 on.
for _ in $(seq 600); do grep -qE '^job index-prices: run [0-9]+ (ok|failed)' "$work/huice.err" && break; sleep 0.2; done
grep -E '^job index-prices: run [0-9]+ ok' "$work/huice.err" >/dev/null ||
  { echo "the price job did not finish:" >&2; grep '^job' "$work/huice.err" >&2; exit 1; }

headers=(-H "time: $sign_time" -H "sign: $sign")
begin=$(date -d '3650 days ago' +%F)
body=$(curl -sf "${headers[@]}" "$server_url/api/touzi/zhishu/simple_list" | python3 -c '
import json, sys
ids = [row["bdid"] for row in json.load(sys.stdin)["data"][:10]]
print(json.dumps({"begin_date": sys.argv[1], "end_date": "", "base_bdids": [],
                  "bd_list": [{"bdid": i, "weight": 10} for i in ids]}))' "$begin")
target="$server_url/api/touzi/zuhe/huice"
curl -sf "${headers[@]}" -H 'Content-Type: application/json' -d "$body" "$target" >"$work/reply.json"
weeks=$(python3 -c '
import json, sys
reply = json.load(open(sys.argv[1]))
assert reply["code"] == 200, reply
print(len(reply["data"]["chart_data"]["huice_dates"]))' "$work/reply.json")

wrk -t"$threads" -c"$connections" -d"$duration" --latency -s bench/server/backtest_post.lua "${headers[@]}" \
  "$target" -- "$body" >"$work/huice.wrk"
ms() { awk -v p="$1" '$1 == p { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }' "$work/huice.wrk"; }
errors=$(awk '/Non-2xx|Socket errors/ { print }' "$work/huice.wrk")
[ -z "$errors" ] || echo "$errors" >&2

database=SQLite
[ -n "${LANXI_BENCH_PG:-}" ] && database=PostgreSQL
printf 'POST /api/touzi/zuhe/huice, 10 indices from %s, %s weeks (%s, %s bytes a reply)\n' \
  "$begin" "$weeks" "$database" "$(stat -c %s "$work/reply.json")"
printf '%.0f requests/s, p50 %.2f ms, p99 %.2f ms; %s connections, wrk -t%s, %s; load average %s\n' \
  "$(awk '/^Requests\/sec:/ { print $2 }' "$work/huice.wrk")" "$(ms 50%)" "$(ms 99%)" "$connections" "$threads" \
  "$duration" "$(cut -d' ' -f1-3 /proc/loadavg)"
