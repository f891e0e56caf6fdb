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
command -v nginx >/dev/null || { echo "needs nginx (scripts/setup installs it)" >&2; exit 1; }
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}

start_server api
token=$(log_in api 13800138000)
headers=(-H "time: $sign_time" -H "sign: $sign" -H "Authorization: Bearer $token")
target="$server_url/api/usercenter/profile"

mkdir "$work/www"
curl -sf "${headers[@]}" "$target" >"$work/www/profile.json"
grep -q '"code":200' "$work/www/profile.json" || { cat "$work/www/profile.json" >&2; exit 1; }
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/profile.json"
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 10000000;
  default_type application/json;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" 2>>"$work/nginx-error.log" &
pids+=($!)
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/profile.json" && break; sleep 0.1; done

measure() {  # NAME URL [HEADERS…]: "rate p99_ms"
  local name=$1 url=$2; shift 2
  wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@" "$url" >"$work/$name.wrk"
  local rate p99 errors
  rate=$(awk '/^Requests\/sec:/ { print $2 }' "$work/$name.wrk")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }' "$work/$name.wrk")
  errors=$(awk '/Non-2xx|Socket errors/ { print }' "$work/$name.wrk")
  [ -z "$errors" ] || echo "$name: $errors" >&2
  echo "$rate $p99"
}

curl -sf "${headers[@]}" "$target" >/dev/null  # warm the statements of every session
read -r api_rate api_p99 < <(measure api "$target" "${headers[@]}")
read -r nginx_rate nginx_p99 < <(measure nginx "http://127.0.0.1:$nginx_port/profile.json")
grep -c '^access GET /api/usercenter/profile 200 code=200 ' "$work/api.err" >"$work/lines" || true

database=SQLite
[ -n "${LANXI_BENCH_PG:-}" ] && database=PostgreSQL
printf '%-40s %12s %10s\n' "" "req/s" "p99 ms"
printf '%-40s %12.0f %10.2f\n' "lanxi-server GET profile ($database)" "$api_rate" "$api_p99"
printf '%-40s %12.0f %10.2f\n' "nginx, the same $(stat -c %s "$work/www/profile.json") bytes" "$nginx_rate" "$nginx_p99"
printf 'ratio %.2f; %s access-log lines; %s connections, wrk -t%s, %s each; load average %s\n' \
  "$(python3 -c "print($api_rate / $nginx_rate)")" "$(cat "$work/lines")" "$connections" "$threads" "$duration" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
