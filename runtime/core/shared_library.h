// runtime/core/shared_library.h: a shared library opened the first time one of its functions is
// needed, so that a run which never uses it (a headless run never plays sound on a device nor
// sends a web request) never pays the dynamic loader for it and its dependencies.
//
// Rules: call from any thread (the first use opens it once); a library or function that cannot
// be found is logged once with its name and answered with null, and the caller falls back.
#pragma once

#include <mutex>
#include <string>

namespace rt {

class SharedLibrary {
 public:
  explicit SharedLibrary(std::string soname) : soname_(std::move(soname)) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of `symbol`, or null when the library or the symbol is missing.
  void* Find(const char* symbol);
  // Fills `fn` with the function `symbol`; false when it is missing.
  template <class F>
  bool Bind(F*& fn, const char* symbol) {
    fn = reinterpret_cast<F*>(Find(symbol));
    return fn != nullptr;
  }
  // Whether the library has been opened (for tests and start-up measurements).
  bool loaded() const { return handle_ != nullptr; }

 private:
  std::string soname_;
  std::once_flag open_;
  void* handle_ = nullptr;
};

}  // namespace rt
