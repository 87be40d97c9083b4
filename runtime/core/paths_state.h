// runtime/core/paths_state.h: the folders as the options set them.
#pragma once

#include <string>

namespace rt {

struct PathsState {
  std::string persistent;  // empty: the default rules
  std::string assets;
  bool persistentMade = false;
};
PathsState& Folders();
std::string DefaultPersistentPath();
std::string DefaultAssetsPath();

}  // namespace rt
