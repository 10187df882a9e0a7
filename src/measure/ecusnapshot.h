#pragma once
// Asking the ECU, as a recording starts and as it is saved, for what its data log file keeps of
// the ECU.

#include "measure/datalogfile.h"

namespace orv {

class Exchange;

// Asks in this order: identification, engine hours, identification text, error bitmap, the
// engine mode (only of block versions that know the governor mode commands; a failed
// identification counts as block version 0), load profile blocks 0..4. A failed request leaves
// its field as EcuSnapshot starts it, and the requests after it are still made. The
// identification, engine-hours and error requests open the link-lost window on failure.
EcuSnapshot TakeEcuSnapshot(Exchange& exchange);

// The same requests, each answer replacing its field of `known`; a field whose request fails
// keeps what `known` holds, e.g. what the ECU told when the recording started. The engine mode
// is asked by the block version `known` ends up with.
void RefreshEcuSnapshot(Exchange& exchange, EcuSnapshot& known);

}  // namespace orv
