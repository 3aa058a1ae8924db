#!/usr/bin/env bash
# Each library folder includes only the folders above it in the layering (platform first), and the neighbours listed
# below, which reach each other through their published services. The program's own folder, app/, is above them all.
#   LayeringTest.sh <source root>
set -uo pipefail
cd "$1" || exit 1
layers=(platform core messaging ui mainwnd bubbles chat contacts stickers settings app)
# folder:included folder
neighbours=(core:messaging core:ui ui:contacts mainwnd:chat mainwnd:stickers chat:stickers)
failed=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    above=${layers[j]}
    [[ " ${neighbours[*]} " == *" $folder:$above "* ]] && continue
    if found=$(grep -rn --include='*.cpp' --include='*.h' "^#include \"$above/" "$folder"); then
      echo "$folder/ includes $above/, which is above it:"
      echo "$found"
      failed=1
    fi
  done
done

exit $failed
