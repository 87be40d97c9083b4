// board/catalogue.h: the 192 kinds of board objects, their template folders and the number of
// kinds each level lays out.
#pragma once

#include <string>
#include <vector>

namespace catalogue {

inline constexpr int kLastIndex = 192;  // index 0 is the placeholder "null"
inline constexpr int kMaxKinds = 15;

// "null" followed by the 192 kinds, in index order.
const std::vector<std::string>& Names();
// "Target/<category>/<name>"; empty for an index outside 0..192.
std::string TemplatePath(int index);
// Kinds laid out on level `level` (each as three objects).
int KindsForLevel(int level);

}  // namespace catalogue
