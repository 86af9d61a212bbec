#!/usr/bin/env bash
# The driver's floors, from the bottom: services/ (the interfaces the model and
# the actions see), core/base/ (context, master timer, protocol and unit
# tables, message pool), model/ with actions/, core/driver/ (processor,
# messenger, transport and the other roads). A file includes only its own
# floor and those below; the model and the actions reach the driver through
# the services alone, so that a change to the processor or the messenger never
# reaches them. No folder holds more than 40 files directly, so that a reader
# finds a file by its family.
set -euo pipefail
driver="$1/VNL_MIDI_Drivers"
max_files=40
status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]+"VNL_MIDI_Drivers/'

# folder, the folders it must not include, what a breach means
check() {
  local folder="$1" forbidden="$2" meaning="$3" found
  found=$(grep -rnE "${include}(${forbidden})/" "$driver/$folder" || true)
  if [[ -n "$found" ]]; then
    echo "$meaning:"
    echo "$found"
    status=1
  fi
}
check services "core|model|actions" "these service interfaces include parts of the driver"
check core/base "model|actions|core/driver" "these files of the base floor include a floor above it"
check model "core/driver" "these model files reach the driver past the services"
check actions "core/driver" \
  "these actions reach the driver past the services (the event poster, the front-application observer, the processor)"

# core/ is its two floors and nothing else, so that every file of it is held
# by one of the rules above.
strays=$(find "$driver/core" -type f ! -path "$driver/core/base/*" ! -path "$driver/core/driver/*")
if [[ -n "$strays" ]]; then
  echo "core/ holds only base/ and driver/; these stand beside them:"
  echo "$strays"
  status=1
fi

while IFS= read -r folder; do
  count=$(find "$folder" -maxdepth 1 -type f | wc -l)
  if (( count > max_files )); then
    echo "${folder#"$1"/} holds $count files; at most $max_files belong in one folder"
    status=1
  fi
done < <(find "$driver" -type d)
exit $status
