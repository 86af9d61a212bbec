#!/usr/bin/env bash
# The driver's model and actions reach the driver only through the service
# interfaces, and the interfaces depend on nothing of the driver: a new
# include of the I/O processor there would tie them to all of the driver floor again.
set -euo pipefail
driver="$1/VNL_MIDI_Drivers"
status=0

found=$(grep -rlE '#include "VNL_MIDI_Drivers/core/driver/processor/(VNL_|Tessel)IOProcessor\.h"' \
          "$driver/model" "$driver/actions" "$driver/services" || true)
if [[ -n "$found" ]]; then
  echo "these include the I/O processor instead of the services it implements:"
  echo "$found"
  status=1
fi

found=$(grep -rlE '#include "VNL_MIDI_Drivers/(core|model|actions)/' "$driver/services" || true)
if [[ -n "$found" ]]; then
  echo "these service interfaces include parts of the driver:"
  echo "$found"
  status=1
fi
exit $status
