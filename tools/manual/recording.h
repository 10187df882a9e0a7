#pragma once
// A recording for the pictures of the analysis: the simulated engine's run, sampled as the
// measurement samples it, written as a data log file of the current version.

#include <filesystem>

namespace orv::manual {

class Stage;

// Writes `seconds` of the engine's run at 100 ms to `target`, with the channels the shipped list
// of the stage's ECU names. Returns false when no list loads or the file cannot be written.
bool WriteSampleRecording(Stage& stage, const std::filesystem::path& target, int seconds);

}  // namespace orv::manual
