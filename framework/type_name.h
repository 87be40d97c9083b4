// framework/type_name.h: readable class names for scene names and diagnostics.
#pragma once

#include <string>
#include <typeinfo>

namespace Norvane {

// "Norvane::CallbackClown" for the class of that name.
std::string QualifiedTypeName(const std::type_info& type);
// The same from a compiler's type name (std::type_index::name()).
std::string QualifiedTypeName(const char* mangledName);
// "CallbackClown": the qualified name without its namespaces.
std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string SimpleTypeName() {
  return SimpleTypeName(typeid(T));
}

}  // namespace Norvane
