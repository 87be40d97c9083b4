/*
 * Registers the layers during static initialisation; `ok` is tested last so one failure doesn't
 * skip later registrations.
 */
#include "board/board_layers.h"

#include "engine/layers.h"

bool RegisterBoardLayers() {
  bool ok = engine::Layers::Register(8, "TargetObj");
  ok = engine::Layers::Register(9, "Platform") && ok;
  return engine::Layers::Register(10, "Mask") && ok;
}

namespace {
const bool registered = RegisterBoardLayers();
}  // namespace
