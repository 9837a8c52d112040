#!/usr/bin/env bash
# Fails when a library includes a header of a library above it. The order, lowest first:
# platform, kit, gamedata, app, battle (rules, units and screen call each other), scenes, host.
# The arrows allowed up: the application core's start-up opens the first screens and registers
# the screens with the loading overlay; the battle screen leaves for the story scene and the
# challenge list, and opens the shop overlay over itself.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform kit gamedata app battle scenes host)
allowed_up='^(app/(app_delegate|app_manager)\.cpp:.*"(scenes/(agree_scene|gdpr_scene|logo|menu_scene|stage_scene|upgrade_scene)|battle/scene/play_scene)\.h"|battle/scene/play_scene\.cpp:.*"scenes/(event_scene|shop_scene|stage_scene)\.h"|battle/scene/play_scene_panels\.cpp:.*"scenes/shop_scene\.h")'

status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  above=("${layers[@]:i+1}")
  [ ${#above[@]} -eq 0 ] && continue
  pattern="#include \"($(IFS='|'; echo "${above[*]}"))/"
  while IFS= read -r hit; do
    [[ "$hit" =~ $allowed_up ]] && continue
    echo "layer ${layers[i]} includes a layer above it: $hit"
    status=1
  done < <(grep -rnE "$pattern" "${layers[i]}" --include='*.h' --include='*.cpp' || true)
done
exit $status
