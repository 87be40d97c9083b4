/*
 * Opens a library at the first lookup and looks symbols up in it; a failed open is remembered, not
 * retried.
 */
#include "runtime/core/shared_library.h"

#include <dlfcn.h>

#include "engine/log.h"

namespace rt {

void* SharedLibrary::Find(const char* symbol) {
  std::call_once(open_, [this] {
    // RTLD_NOW resolves undefined symbols here, so a broken library fails now, not mid-call.
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      engine::Log::Error("[runtime] cannot load " + soname_ + ": " + (why ? why : "not found") +
                         "; check that its package is installed");
    }
  });
  if (!handle_) return nullptr;
  void* address = dlsym(handle_, symbol);
  if (!address) engine::Log::Error("[runtime] " + soname_ + " has no function " + symbol);
  return address;
}

}  // namespace rt
