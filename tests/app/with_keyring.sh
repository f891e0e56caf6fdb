#!/bin/sh
# Runs a test with a session bus of its own and an unlocked Secret Service keyring in a throw-away
# home, so the credential store is real and nothing touches the user's own keyring.
set -eu
home=$(mktemp -d -t lanxi-keyring-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c 'printf "lanxi-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "$@"' sh "$@"
