#!/usr/bin/env bash
# Installs the Debian (12 or 13) packages that are missing from the list given
# as arguments; runs apt-get as root, through sudo otherwise (without sudo it
# says what to run as root instead). When another package manager holds apt's
# lock (a desktop's automatic updates, just after it boots), it says so and
# waits for it instead of failing.
set -euo pipefail
readonly script_name=install-deps.sh
# Seconds to wait for a held lock: automatic updates can run for many minutes.
readonly lock_wait_seconds=1800
readonly lock_retry_seconds=5

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        cat >&2 <<EOF
$script_name: missing packages: ${missing[*]}
$script_name: only root can install them, and this machine has no sudo; run this as root, then try again:
    su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'
EOF
        exit 1
    fi
    sudo=(sudo)
fi
# apt-get waits for the dpkg lock itself with this option, saying so every
# few seconds ("Waiting for cache lock: ... held by process ...").
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_wait_seconds")

# `apt-get update` does not wait for the package lists' lock: retried here.
update_lists() {
    local waited=0 output
    while ! output=$("${apt_get[@]}" update -q 2>&1); do
        if ! grep -q 'Could not get lock' <<<"$output"; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        if [ "$waited" -ge "$lock_wait_seconds" ]; then
            echo "$script_name: apt's package lists are still locked after $waited s; try again later" >&2
            return 1
        fi
        [ "$waited" -eq 0 ] && echo "$script_name: waiting for another package manager to finish" \
            "($(printf '%s\n' "$output" | grep -o 'held by process [0-9]* ([^)]*)' | head -n 1))"
        sleep "$lock_retry_seconds"
        waited=$((waited + lock_retry_seconds))
    done
}

echo "Installing: ${missing[*]}"
update_lists
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
