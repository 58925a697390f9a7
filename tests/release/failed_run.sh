#!/usr/bin/env bash
# A release run that fails leaves the last release as it was and nothing of
# its own: tools/make-release.sh, run again on the release the first test
# made, with a zip that fails (the last step before the new release would
# take the last one's place), must fail and leave dist/release untouched.
# Usage: failed_run.sh PROJECT_DIR
set -u
project=$1
release_dir=$project/dist/release
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

name=talix-$(git -C "$project" describe --tags --always)
[ -d "$release_dir/$name" ] && [ -f "$release_dir/$name.zip" ] || { echo "FAIL: no release in $release_dir to keep"; exit 1; }
# Every entry of dist/release with its type and mode, then every file's SHA-256.
contents() {
    (cd "$release_dir" && find . -printf '%p %y %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
before=$(contents)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\necho "zip: made to fail by the test" >&2\nexit 1\n' >"$work/bin/zip"
chmod +x "$work/bin/zip"
PATH=$work/bin:$PATH bash "$project/tools/make-release.sh" >"$work/log" 2>&1
status=$?
tail -n 5 "$work/log"

[ "$status" -ne 0 ] || fail "make-release.sh ended with status 0 though zip failed"
grep -q 'made to fail by the test' "$work/log" || fail "the run failed before it reached the zip"
after=$(contents)
[ "$after" = "$before" ] || fail "dist/release changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 10 | tr '\n' ' ')"
[ "$failures" -eq 0 ] && echo "ok: the failed run left $name and its zip as they were, and nothing of its own"
exit "$failures"
