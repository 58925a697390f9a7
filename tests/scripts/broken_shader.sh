#!/usr/bin/env bash
# A demo whose wave shader does not compile still runs normally: it opens its
# window, draws its frames, and ends on Escape with status 0.
# Usage: broken_shader.sh DEMO_WITH_BROKEN_SHADER
set -u
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
start_demo "$1"
[ -n "$window" ] || { echo "FAIL: no window"; exit 1; }
sleep 10   # into the main scene, where the logo is drawn
shot=$(mktemp --suffix=.png)
import -window root "$shot"
border=$(convert "$shot" -format '%[fx:round(255*p{245,540}.r)],%[fx:round(255*p{245,540}.g)],%[fx:round(255*p{245,540}.b)]' info:)
rm -f "$shot"
escape_and_wait
[ "$border" = 0,150,255 ] || { echo "FAIL: frames are not drawn (border pixel $border)"; exit 1; }
[ "$status" = 0 ] || { echo "FAIL: status $status after Escape"; exit 1; }
echo "ok: runs and ends normally without its shader"
