#!/usr/bin/env bash
# Requests per second of lanxi-marketsim for its two heaviest everyday requests (the dashboard's
# 34-id quote request and a 1000-day kline request), beside nginx serving static files of the same
# bytes in the same run: nginx marks the loopback ceiling of this machine. Both servers get one
# thread (nginx one worker), wrk one thread; all on 127.0.0.1 with ports picked free.
#
#   bench/marketsim_wrk.sh [BUILD_DIR]      BUILD_DIR defaults to build/sim/release
#   DURATION=10s CONNECTIONS=32 bench/marketsim_wrk.sh
set -euo pipefail

build=${1:-build/sim/release}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-32}
sim="$build/marketsim/lanxi-marketsim"
if [ ! -x "$sim" ]; then
  echo "no $sim; build it first: cmake --preset release -B $build -DLANXI_BUILD_APP=OFF && cmake --build $build --target lanxi-marketsim" >&2
  exit 1
fi
for tool in wrk nginx curl python3; do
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

wait_for() {  # URL: up to 5 s for a server to answer
  for _ in $(seq 50); do curl -sf -o /dev/null "$1" && return 0; sleep 0.1; done
  echo "no answer from $1" >&2
  exit 1
}

# A fixed clock mid-session: the replies include the minute-by-minute price and keep one size.
"$sim" --listen 127.0.0.1:0 --now "2024-03-06 10:00" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q '^listening on' "$work/sim.out" && break; sleep 0.1; done
sim_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.out")
[ -n "$sim_port" ] || { cat "$work/sim.out" >&2; exit 1; }

ids="2.930050,1.000300,0.399006,124.HSTECH,100.HSI,1.000905,0.399303,1.000688,0.399296,1.000698,1.000922"
ids+=",1.000932,1.000991,1.000993,0.980017,0.399808,0.399967,0.899050,0.399812,220.TM,100.NDX,100.SPX"
ids+=",100.SENSEX,100.VNINDEX,100.N225,100.KS11,100.BVSP,100.GDAXI,101.GC00Y,102.CL00Y,100.UDI"
ids+=",133.USDCNH,103.TY00Y,104.CN00Y"
quotes="/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=$ids&_=1709692800123"
klines="/api/qt/stock/kline/get?secid=1.000300&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4"
klines+="&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61"
klines+="&klt=101&fqt=1&beg=0&end=20500101&lmt=1000&_=1709692800123"

mkdir "$work/www"
curl -sf "http://127.0.0.1:$sim_port$quotes" >"$work/www/quotes.json"
curl -sf "http://127.0.0.1:$sim_port$klines" >"$work/www/klines.json"
# nginx's workers may run as nobody: let them read the files.
chmod 755 "$work" "$work/www"
chmod 644 "$work"/www/*.json

nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 10000000;
  default_type application/json;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
EOF
nginx -c "$work/nginx.conf" -p "$work" 2>>"$work/nginx-error.log" &
pids+=($!)
wait_for "http://127.0.0.1:$nginx_port/quotes.json"

rate() {  # URL: requests per second
  wrk -t1 -c"$connections" -d"$duration" "$1" | awk '/^Requests\/sec:/ { print $2 }'
}

printf '%-28s %10s %16s %14s %8s\n' request "body bytes" "marketsim req/s" "nginx req/s" ratio
for name in quotes klines; do
  target=$quotes
  [ "$name" = klines ] && target=$klines
  bytes=$(stat -c %s "$work/www/$name.json")
  sim_rate=$(rate "http://127.0.0.1:$sim_port$target")
  nginx_rate=$(rate "http://127.0.0.1:$nginx_port/$name.json")
  label="34-id quotes"
  [ "$name" = klines ] && label="1000-day klines"
  printf '%-28s %10s %16.0f %14.0f %8.2f\n' "$label" "$bytes" "$sim_rate" "$nginx_rate" \
    "$(python3 -c "print($sim_rate / $nginx_rate)")"
done
echo "($duration each, $connections connections, wrk -t1; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
