/*
 * Turns type information into readable names, with SimpleTypeName shortening what
 * QualifiedTypeName returns.
 */
#include "framework/type_name.h"

#include "engine/object.h"

namespace Norvane {

std::string QualifiedTypeName(const char* mangledName) { return engine::TypeName(mangledName); }

std::string QualifiedTypeName(const std::type_info& type) { return QualifiedTypeName(type.name()); }

std::string SimpleTypeName(const std::type_info& type) {
  std::string full = QualifiedTypeName(type);
  // Cut at the last "::" outside template arguments.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    // In "Norvane::GameScene" the "::" is at index 7, so start becomes 9 and "GameScene" is left;
    // inside "<...>" depth is above 0.
    if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

}  // namespace Norvane
