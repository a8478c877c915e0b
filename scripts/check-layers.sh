#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or of a
# sibling layer at the same height, or when a library links one.
# Layers from the bottom: the number is the height; equal heights are
# siblings that may not see each other.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A height=(
  [platform]=0 [platform/forms]=1 [engine]=1 [base]=2 [net]=3 [crypto]=3 [ui/core]=4
  [ui/controls]=5 [ui/richtext]=5 [ui/textbox]=5 [ui/lists]=5
  [hall/windows]=6 [hall/login]=7 [hall/rooms]=7 [app]=8
)
# Folders that form one library (may include one another).
declare -A library=(
  [ui/controls]=ui_controls [ui/richtext]=ui_controls [ui/textbox]=ui_controls [ui/lists]=ui_controls
  [hall/login]=hall_session [hall/rooms]=hall_session
)
declare -A lib_height=(
  [platform]=0 [platform_forms]=1 [engine]=1 [base]=2 [net]=3 [crypto]=3 [ui_core]=4
  [ui_controls]=5 [hall_windows]=6 [hall_session]=7 [app_start]=8
)

# The layer folder of a path below src/ ("" when none).
layer_of() {
  local p=$1
  local two=${p%%/*}/$(echo "$p" | cut -d/ -f2)
  if [ -n "${height[$two]+x}" ]; then echo "$two"; return; fi
  local one=${p%%/*}
  if [ -n "${height[$one]+x}" ]; then echo "$one"; return; fi
  echo ""
}
lib_of() { echo "${library[$1]:-$1}"; }

bad=0
while IFS= read -r file; do
  rel=${file#src/}
  from=$(layer_of "$rel")
  if [ -z "$from" ]; then
    # Only the entry point sits outside every layer; a new folder needs a height here.
    [ "$rel" = "main.cpp" ] && continue
    echo "unknown layer: $file is in no layer folder this check knows"
    bad=1
    continue
  fi
  while IFS= read -r inc; do
    case $inc in
      ./* | ../*)
        echo "relative include: $file includes \"$inc\" (name it from src/ so it can be checked)"
        bad=1
        continue
        ;;
    esac
    to=$(layer_of "$inc")
    [ -n "$to" ] || continue
    [ "$(lib_of "$from")" = "$(lib_of "$to")" ] && continue
    if [ "${height[$to]}" -ge "${height[$from]}" ]; then
      echo "upward include: $file includes \"$inc\" ($from may not see $to)"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

# Library links: every dependency of a layer library sits lower, whether named
# in its hall_layer(... DEPS ...) or in a target_link_libraries of its own.
# Calls are joined onto one line first, so a call over several lines counts too.
while IFS= read -r line; do
  name=$(echo "$line" | sed -E 's/^[a-z_]+\( *([a-z_]+).*/\1/')
  [ -n "${lib_height[$name]+x}" ] || continue
  if [[ $line == hall_layer* ]]; then
    deps=$(echo "$line" | sed -n 's/.* DEPS \(.*\))/\1/p')
  else
    deps=$(echo "$line" | sed -E 's/^[a-z_]+\( *[a-z_]+ (.*)\)$/\1/')
  fi
  for d in $deps; do
    [ -n "${lib_height[$d]+x}" ] || continue
    if [ "${lib_height[$d]}" -ge "${lib_height[$name]}" ]; then
      echo "upward link: $name links $d"
      bad=1
    fi
  done
done < <(sed 's/#.*//' CMakeLists.txt | tr '\n' ' ' | grep -oE '(hall_layer|target_link_libraries)\([^)]*\)' |
         tr -s ' ')

if [ "$bad" -ne 0 ]; then
  echo "layer check failed"
  exit 1
fi
echo "layer check passed"
