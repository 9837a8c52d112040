#!/usr/bin/env bash
# Builds and runs the host program, which stands in for the phone. Arguments go to the host.
# Without any it plays the demo on the phone kept in build/phone: the first run on a new phone
# (host/demo.script), every later run continuing its saved game (host/demo_continue.script).
# Remove build/phone to start again from a new phone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build --target grendmoor_host >/dev/null
if [ $# -eq 0 ]; then
  phone=build/phone
  # A fixed device clock, so that the demo goes the same on any machine and any day; the runs
  # after the first are later the same day, as a player coming back to the game.
  if [ -e "$phone/vlsave0.sav" ]; then
    echo "run.sh: continuing the saved game in $phone (remove it to start from a new phone)"
    set -- --writable "$phone" --clock "2026-03-14 18:00:00" --script host/demo_continue.script
  else
    echo "run.sh: a new phone in $phone; a second run continues its saved game"
    set -- --writable "$phone" --clock "2026-03-14 09:00:00" --script host/demo.script
  fi
fi
exec build/host/grendmoor_host "$@"
