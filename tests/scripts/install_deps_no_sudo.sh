#!/usr/bin/env bash
# tools/install-deps.sh, run by a user who is not root on a machine without
# sudo, names the missing packages and the exact line to run as root, rather
# than failing on "sudo: command not found". The machine is made so by a PATH
# holding every program of this one's but sudo; a root caller runs the script
# as the user nobody. Skipped (status 77) when no such user can be taken.
# Usage: install_deps_no_sudo.sh PROJECT_DIR
set -u
project=$1
readonly skip_status=77
readonly package=talix-test-package-that-is-not-installed
readonly expected="su -c 'apt-get update && apt-get install --no-install-recommends $package'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The first of each name on the PATH, as the shell would find it.
IFS=: read -ra path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
    [ -d "$dir" ] && ln -s "$dir"/* "$work/bin/" 2>/dev/null
done
rm -f "$work/bin/sudo"
chmod 755 "$work"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "skipped: run as root and setpriv is missing"; exit "$skip_status"; }
    nobody=$(id -u nobody 2>/dev/null) || { echo "skipped: run as root and there is no user nobody"; exit "$skip_status"; }
    as_user=(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups)
    "${as_user[@]}" test -r "$project/tools/install-deps.sh" ||
        { echo "skipped: the user nobody cannot read $project/tools"; exit "$skip_status"; }
fi

output=$(env -i PATH="$work/bin" HOME=/ "${as_user[@]}" bash "$project/tools/install-deps.sh" "$package" 2>&1)
status=$?
echo "$output"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "status $status, expected 1"
grep -qxF "    $expected" <<<"$output" || fail "no line '$expected'"
! grep -q 'command not found' <<<"$output" || fail "a command was not found"
[ "$failures" -eq 0 ] && echo "ok: without sudo it says to run: $expected"
exit "$failures"
