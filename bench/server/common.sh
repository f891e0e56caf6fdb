# Shared by the lanxi-server benchmarks: a release server on a fresh SQLite folder (or the
# PostgreSQL URL in LANXI_BENCH_PG), signed headers, and a logged-in user's token.
# Sourced, not run.

build=${BUILD:-build/server/release}
server_bin="$build/server/lanxi-server"
if [ ! -x "$server_bin" ]; then
  echo "no $server_bin; build it first:" >&2
  echo "  cmake --preset release -B $build -DLANXI_BUILD_APP=OFF && cmake --build $build --target lanxi-server" >&2
  exit 1
fi
for tool in wrk curl python3 md5sum; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sign_key=$(sed -n 's/^LANXI_SIGN_KEY:STRING=//p' "$build/CMakeCache.txt")
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_server NAME [OPTIONS…]: sets server_pid and server_url
start_server() {
  local name=$1; shift
  local db_args=()
  [ -n "${LANXI_BENCH_PG:-}" ] && db_args=(--db "$LANXI_BENCH_PG")
  mkdir -p "$work/$name"
  "$server_bin" --dev --listen 127.0.0.1:0 --data-dir "$work/$name" "${db_args[@]}" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do grep -q '^listening on' "$work/$name.out" && break; sleep 0.1; done
  local port
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$name.out")
  [ -n "$port" ] || { cat "$work/$name.err" >&2; exit 1; }
  server_url="http://127.0.0.1:$port"
}

# Signed for now: valid for the ±300 s the server allows, longer than any run here.
sign_time=$(date +%s%3N)
sign=$(printf '%s%s' "$sign_time" "$sign_key" | md5sum | cut -d' ' -f1)

# log_in TELEPHONE: prints an access token, through the development outbox
log_in() {
  local dir=$1 telephone=$2
  curl -sf -X POST -H "time: $sign_time" -H "sign: $sign" \
    "$server_url/api/system/sms/send?telephone=$telephone&event=loginOrReg" >/dev/null
  local code
  code=$(awk -v t="$telephone" '$1 == t { c = $2 } END { print c }' "$work/$dir/sms-outbox.txt")
  curl -sf -X POST -H "time: $sign_time" -H "sign: $sign" -H 'Content-Type: application/json' \
    -d "{\"mobile\":\"$telephone\",\"code\":\"$code\"}" "$server_url/api/auth/web/login" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["data"]["access_token"])'
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# serve_static FILE: nginx serves FILE (copied into its own root) on a loopback port, as the ceiling
# a handler's rate is compared with; sets static_url.
serve_static() {
  command -v nginx >/dev/null || { echo "needs nginx (scripts/setup installs it)" >&2; exit 1; }
  mkdir -p "$work/www"
  cp "$1" "$work/www/reply.json"
  chmod 755 "$work" "$work/www"
  chmod 644 "$work/www/reply.json"
  local port
  port=$(free_port)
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
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
  nginx -c "$work/nginx.conf" -p "$work" 2>>"$work/nginx-error.log" &
  pids+=($!)
  static_url="http://127.0.0.1:$port/reply.json"
  for _ in $(seq 50); do curl -sf -o /dev/null "$static_url" && break; sleep 0.1; done
}

# measure NAME CONNECTIONS URL [HEADERS…]: wrk with THREADS threads for DURATION; prints
# "rate p99_ms" and reports non-2xx replies and socket errors on standard error.
measure() {
  local name=$1 clients=$2 url=$3; shift 3
  wrk -t"${THREADS:-2}" -c"$clients" -d"${DURATION:-10s}" --latency "$@" "$url" >"$work/$name.wrk"
  local rate p99 errors
  rate=$(awk '/^Requests\/sec:/ { print $2 }' "$work/$name.wrk")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }' "$work/$name.wrk")
  errors=$(awk '/Non-2xx|Socket errors/ { print }' "$work/$name.wrk")
  [ -z "$errors" ] || echo "$name: $errors" >&2
  echo "$rate $p99"
}
