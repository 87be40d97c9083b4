// runtime/core/save_worker.h: the engine's side of the save worker behind
// engine::files::WriteAtomicLater.
#pragma once

#include <chrono>

namespace rt {

// Makes the worker's thread now, if it is not there yet (the engine does as it starts).
void StartSaveWorker();
// Logs how the saves that the worker finished went (the engine calls it at every frame's end).
void ReportFinishedWrites();
// For tests: the worker waits this long before each save, so a test can act while saves are
// still queued. 0 (the default) makes them at once.
void SetSaveWorkerDelay(std::chrono::milliseconds delay);

}  // namespace rt
