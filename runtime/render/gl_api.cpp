/*
 * Fills the GL function table through the context's loader: the first absent required function
 * stops loading and is named in `missing`, while an absent optional one stays null for callers to
 * test before use.
 */
#include "runtime/render/gl_api.h"

namespace rt {

bool GlApi::Load(ProcLoader loader, std::string& missing) {
#define RT_GL_LOAD(name)                                       \
  name = reinterpret_cast<decltype(name)>(loader("gl" #name)); \
  if (!name) {                                                 \
    missing = "gl" #name;                                      \
    return false;                                              \
  }
  RT_GL_FUNCTIONS(RT_GL_LOAD)
#undef RT_GL_LOAD
#define RT_GL_LOAD_OPTIONAL(name) name = reinterpret_cast<decltype(name)>(loader("gl" #name));
  RT_GL_OPTIONAL_FUNCTIONS(RT_GL_LOAD_OPTIONAL)
#undef RT_GL_LOAD_OPTIONAL
  return true;
}

}  // namespace rt
