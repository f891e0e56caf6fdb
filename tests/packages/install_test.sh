#!/usr/bin/env bash
# Installs the packages in dist/ on this machine with apt-get, checks what they installed, upgrades
# the server package, and purges them all, checking that nothing of them is left. Needs root (or
# sudo). Run by `scripts/test --packages` after scripts/package. It refuses to run where the
# packages or a server's data are there already, unless LANXI_PACKAGE_TEST_MACHINE=throwaway says
# that they may be purged and deleted.
set -euo pipefail
cd "$(dirname "$0")/../.."

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
run() { "${as_root[@]}" "$@"; }
fail() { echo "packages: FAILED: $*" >&2; exit 1; }
pass() { echo "packages: ok: $*"; }
packages=(lanxi lanxi-server lanxi-marketsim)
shopt -s nullglob
debs=(dist/*.deb)
[ ${#debs[@]} -eq 3 ] || fail "expected the 3 packages of scripts/package in dist/, found ${#debs[@]}"

work=$(mktemp -d -t lanxi-packages-XXXXXX)
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || run kill "$server_pid" 2>/dev/null || true
  run rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

installed_already=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null | grep -v '^u' || true)
if [ -n "$installed_already" ] || [ -e /var/lib/lanxi-server ] || [ -e /etc/lanxi-server ]; then
  [ "${LANXI_PACKAGE_TEST_MACHINE:-}" = throwaway ] ||
    fail "this machine has lanxi packages or /var/lib/lanxi-server already; the test would purge and delete them (LANXI_PACKAGE_TEST_MACHINE=throwaway allows it)"
  run env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
  run rm -rf /var/lib/lanxi-server /etc/lanxi-server
fi

run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]/#/./}" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install"; }
grep -q "/etc/lanxi-server/sign-key" "$work/install.log" || fail "the first install does not say where the secrets go"
pass "installed ${packages[*]}"

# One version, the packages' own, in the three programs.
version=$(dpkg-query -W -f='${Version}' lanxi-server)
for program in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Version}' "$program")" = "$version" ] || fail "$program is not version $version"
  printed=$("$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed \"$printed\", expected \"$program $version\""
done
pass "lanxi, lanxi-server and lanxi-marketsim --version print $version"

# The desktop entry and its icon.
desktop-file-validate /usr/share/applications/lanxi.desktop || fail "desktop-file-validate"
grep -qx "Name=岚溪理财" /usr/share/applications/lanxi.desktop || fail "the desktop entry is not named 岚溪理财"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/lanxi.png" ] || fail "no ${size}px icon"
done
[ -s /usr/share/icons/hicolor/scalable/apps/lanxi.svg ] || fail "no SVG icon"
pass "desktop entry valid, icons 16–256 px and SVG"

# The units, and the server's hardening as systemd rates it.
systemd-analyze verify --man=no /lib/systemd/system/lanxi-server.service /lib/systemd/system/lanxi-marketsim.service ||
  fail "systemd-analyze verify"
for unit in lanxi-server lanxi-marketsim; do
  [ ! -e "/etc/systemd/system/multi-user.target.wants/$unit.service" ] || fail "$unit.service was enabled by the install"
done
for unit in lanxi-server lanxi-marketsim; do
  rating=$(systemd-analyze security --offline=true "/lib/systemd/system/$unit.service" |
    sed -n "s/^→ Overall exposure level for $unit.service: \([0-9.]*\) \([A-Z]*\).*/\1 \2/p")
  case "$rating" in
    *" SAFE" | *" OK") pass "$unit.service exposure $rating" ;;
    *) fail "$unit.service exposure \"$rating\", expected OK or better" ;;
  esac
done

# The server, started from the installed files as its service user, the way the unit starts it:
# the settings file, the data folder, and the secrets as credentials only that user can read.
getent passwd lanxi-server >/dev/null || fail "no lanxi-server user"
key=$(head -c 24 /dev/urandom | base64 | tr -d '+/=')
printf '%s\n' "$key" | run install -m 600 /dev/stdin /etc/lanxi-server/sign-key
printf 'http://127.0.0.1:9/sms\n' | run install -m 600 /dev/stdin /etc/lanxi-server/sms-webhook
run install -d -o lanxi-server -g lanxi-server -m 0700 /var/lib/lanxi-server
start_server() {
  local credentials="$work/credentials"
  run install -d -o lanxi-server -g lanxi-server -m 0700 "$credentials"
  run install -o lanxi-server -m 0400 /etc/lanxi-server/sign-key "$credentials/sign-key"
  run install -o lanxi-server -m 0400 /etc/lanxi-server/sms-webhook "$credentials/sms-webhook"
  : >"$work/server.out"
  chmod 666 "$work/server.out"
  local settings
  settings=$(run grep -E '^[A-Z_]+=' /etc/lanxi-server/env || true)
  # setpriv changes user and then becomes the server itself, so that $! is the server (or sudo,
  # which passes signals on) and SIGTERM reaches it as systemd would send it.
  # shellcheck disable=SC2086
  "${as_root[@]}" setpriv --reuid=lanxi-server --regid=lanxi-server --init-groups -- \
    env -i PATH=/usr/bin:/bin $settings \
    LANXI_DATA_DIR=/var/lib/lanxi-server LANXI_LISTEN=127.0.0.1:0 \
    LANXI_SIGN_KEY_FILE="$credentials/sign-key" LANXI_SMS_WEBHOOK_FILE="$credentials/sms-webhook" \
    /usr/bin/lanxi-server >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  for _ in $(seq 150); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  cat "$work/server.err" >&2
  fail "the installed server did not start"
}
signed_code() {
  local time sign
  time=$(date +%s%3N)
  sign=$(printf '%s%s' "$time" "$1" | md5sum | cut -d' ' -f1)
  curl -s -H "time: $time" -H "sign: $sign" "http://127.0.0.1:$port/api/system/notice/query" |
    sed -n 's/.*"code":\([0-9]*\).*/\1/p'
}
stop_server() {
  run kill -TERM "$server_pid"
  local status=0
  wait "$server_pid" || status=$?
  server_pid=""
  [ "$status" -eq 0 ] || fail "the server ended with status $status on SIGTERM"
}

start_server
[ "$(signed_code "$key")" = 200 ] || fail "a request signed with the key was not answered with code 200"
[ "$(signed_code "not-the-key")" = 401 ] || fail "a request signed with another key was not refused with code 401"
stop_server
run test -s /var/lib/lanxi-server/lanxi.db || fail "no database in /var/lib/lanxi-server"
pass "the installed server, as lanxi-server, answered a signed request and stopped on SIGTERM"

# An upgrade keeps the settings the operator changed and the database; the server starts on them.
echo "LANXI_WORKERS=3" | run tee -a /etc/lanxi-server/env >/dev/null
database_before=$(run md5sum /var/lib/lanxi-server/lanxi.db)
next_version="$version.1"
run dpkg-deb -R dist/lanxi-server_*.deb "$work/next"
run sed -i "s/^Version: .*/Version: $next_version/" "$work/next/DEBIAN/control"
run dpkg-deb -b "$work/next" "$work/lanxi-server-next.deb" >/dev/null
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$work/lanxi-server-next.deb" >"$work/upgrade.log" 2>&1 ||
  { cat "$work/upgrade.log"; fail "upgrade"; }
[ "$(dpkg-query -W -f='${Version}' lanxi-server)" = "$next_version" ] || fail "not upgraded to $next_version"
run grep -qx "LANXI_WORKERS=3" /etc/lanxi-server/env || fail "the upgrade lost a change to /etc/lanxi-server/env"
run test -s /etc/lanxi-server/sign-key || fail "the upgrade lost the signing key"
[ "$(run md5sum /var/lib/lanxi-server/lanxi.db)" = "$database_before" ] || fail "the upgrade changed the database"
start_server
[ "$(signed_code "$key")" = 200 ] || fail "the upgraded server did not answer"
stop_server
pass "upgrade to $next_version kept the settings and the database; the server starts on them"

# Purge: the packages' own files go; the data stays, with the user that owns it, and the purge
# says where.
installed_files=$(dpkg -L "${packages[@]}" | sort -u)
purge() {
  run env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$@" >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "apt-get purge $*"; }
}
purge "${packages[@]}"
grep -q "kept in /var/lib/lanxi-server" "$work/purge.log" || { cat "$work/purge.log"; fail "the purge does not say where the data is"; }
run test -s /var/lib/lanxi-server/lanxi.db || fail "the purge deleted the data"
getent passwd lanxi-server >/dev/null || fail "the purge removed the user that owns the kept data"
pass "purged; the data is kept in /var/lib/lanxi-server, as the purge said, with its user"

# Without data, a purge leaves nothing at all.
run rm -rf /var/lib/lanxi-server
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./dist/lanxi-server_*.deb >/dev/null 2>&1 ||
  fail "install again"
purge lanxi-server
left=()
while IFS= read -r path; do
  [ -e "$path" ] || continue
  # Folders of the system (/usr/bin, …) stay; only those of the packages' own must go.
  [ -d "$path" ] && [[ "$path" != *lanxi* ]] && continue
  left+=("$path")
done <<<"$installed_files"
for path in /etc/lanxi-server /var/lib/lanxi-server \
  /var/lib/systemd/deb-systemd-helper-enabled/lanxi-server.service.dsh-also \
  /var/lib/systemd/deb-systemd-helper-enabled/lanxi-marketsim.service.dsh-also \
  /var/lib/systemd/deb-systemd-helper-masked/lanxi-server.service \
  /var/lib/systemd/deb-systemd-helper-masked/lanxi-marketsim.service; do
  [ -e "$path" ] && left+=("$path")
done
getent passwd lanxi-server >/dev/null && left+=("user lanxi-server")
getent group lanxi-server >/dev/null && left+=("group lanxi-server")
dpkg-query -W -f='${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null | grep -q '^[^u]' && left+=("dpkg status entries")
[ ${#left[@]} -eq 0 ] || fail "left on the machine after the purge: ${left[*]}"
pass "without data, nothing of the packages is left"
