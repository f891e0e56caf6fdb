#!/usr/bin/env bash
# Bookkeeping reads on the release server, wrk with 64 connections:
#  1. a signed, authorised GET /api/jizhang/accounts (a user with 5 accounts), beside nginx serving
#     the same reply bytes as a static file, in one run: both rates, the ratio and the p99s;
#  2. GET /api/jizhang/accounts/get/A,B,C, the merged summary of 3 of those accounts holding 200
#     assets in three currencies between them: the rate and the p99, at 64 connections and at 4
#     (where the p99 is the request's own time rather than its wait behind 63 others).
#
#   bench/server/jizhang_wrk.sh                 SQLite in a temporary folder
#   LANXI_BENCH_PG=postgresql://… bench/server/jizhang_wrk.sh    (an empty database of its own)
#   BUILD=build/server/release DURATION=10s CONNECTIONS=64 THREADS=2
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/server/common.sh
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}

# All 64 connections come from 127.0.0.1: no per-address cap.
start_server jizhang --max-connections-per-address 0
token=$(log_in jizhang 13800138000)
headers=(-H "time: $sign_time" -H "sign: $sign" -H "Authorization: Bearer $token" -H "Platform: linux")

# The user's books: 5 accounts, and 200 assets spread over the first 3 of them. Prints the 3 ids.
merged=$(python3 - "$server_url" "$sign_time" "$sign" "$token" <<'PY'
import json, sys, urllib.request
url, sign_time, sign, token = sys.argv[1:]
def post(path, body):
    request = urllib.request.Request(url + "/api" + path, data=json.dumps(body).encode(), method="POST", headers={
        "time": sign_time, "sign": sign, "Authorization": "Bearer " + token, "Content-Type": "application/json"})
    reply = json.load(urllib.request.urlopen(request))
    if reply["code"] != 200:
        sys.exit(f"{path}: {reply}")
    return reply["data"]
ids = [post("/jizhang/accounts/add", {"name": f"账户{n}", "init_amount": "10000.5", "init_amount_date": "2024-01-02",
                                       "init_currency": currency, "mark": ""})["id"]
       for n, currency in enumerate(["CNY", "USD", "HKD", "CNY", "CNY"], 1)]
securities = [("1.600519", "600519", "贵州茅台", "沪A", "AStock"), ("116.00700", "00700", "腾讯控股", "港股", "HK"),
              ("105.AAPL", "AAPL", "苹果", "美股", "UsStock"), ("1.510300", "510300", "沪深300ETF", "基金", "Fund")]
for n in range(200):
    account = ids[n % 3]
    if n % 5 == 4:  # every fifth an other asset, every tenth of all a debt
        body = {"item_type": 0, "name": f"其他{n}", "s_code": "", "num": "1", "price": "-120000.5" if n % 10 == 9 else "350000",
                "currency": "CNY"}
    else:
        secid, code, name, type_name, classify = securities[n % 4]
        body = {"item_type": 1, "name": name, "s_code": code, "num": str(100 + n), "price": f"{10 + n}.123",
                "currency": "CNY", "finance_data": {"Name": name, "Code": code, "QuoteID": secid,
                                                    "SecurityTypeName": type_name, "Classify": classify}}
    post("/jizhang/assets/add", {"account_id": str(account), **body})
print(",".join(str(i) for i in ids[:3]))
PY
)

list_target="$server_url/api/jizhang/accounts"
merged_target="$server_url/api/jizhang/accounts/get/$merged?currency=CNY"
curl -sf "${headers[@]}" "$list_target" >"$work/accounts.json"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["code"] == 200 and len(d["data"]) == 5, d' \
  "$work/accounts.json"
curl -sf "${headers[@]}" "$merged_target" >"$work/merged.json"
grep -q '"code":200' "$work/merged.json" || { cat "$work/merged.json" >&2; exit 1; }
serve_static "$work/accounts.json"

curl -sf "${headers[@]}" "$list_target" >/dev/null  # warm the statements of every session
read -r list_rate list_p99 < <(measure list "$connections" "$list_target" "${headers[@]}")
read -r nginx_rate nginx_p99 < <(measure nginx "$connections" "$static_url")
read -r merged_rate merged_p99 < <(measure merged "$connections" "$merged_target" "${headers[@]}")
read -r light_rate light_p99 < <(measure light 4 "$merged_target" "${headers[@]}")
# Every request answered with the envelope's code 200, not only HTTP 200.
for path in "/api/jizhang/accounts" "/api/jizhang/accounts/get/$merged"; do
  bad=$(grep "^access GET $path" "$work/jizhang.err" | grep -vc ' 200 code=200 ' || true)
  [ "$bad" = 0 ] || echo "$path: $bad replies without code 200" >&2
done

database=SQLite
[ -n "${LANXI_BENCH_PG:-}" ] && database=PostgreSQL
printf '%-52s %12s %10s\n' "" "req/s" "p99 ms"
printf '%-52s %12.0f %10.2f\n' "lanxi-server GET accounts, 5 ($database)" "$list_rate" "$list_p99"
printf '%-52s %12.0f %10.2f\n' "nginx, the same $(stat -c %s "$work/accounts.json") bytes" "$nginx_rate" "$nginx_p99"
printf '%-52s %12.0f %10.2f\n' "lanxi-server GET accounts/get/$merged, 200 assets" "$merged_rate" "$merged_p99"
printf '%-52s %12.0f %10.2f\n' "  the same at 4 connections" "$light_rate" "$light_p99"
printf 'ratio %.2f; %s connections, wrk -t%s, %s each; load average %s\n' \
  "$(python3 -c "print($list_rate / $nginx_rate)")" "$connections" "$threads" "$duration" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
