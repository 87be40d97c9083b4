// engine/prefs.h: the preference store: integers, floats and strings by key.
//
// Rules:
// - Kept in "prefs.json" of the writable folder, written atomically at the end of the frame in
//   which it changed (changes of one frame make one write), when the engine goes, and at Save().
// - Loaded on first use, and always before anything is written. Before an engine exists nothing
//   is read or written (the getters answer their defaults, one error is logged).
// - A file that is not a JSON object (or is over 1 MB) is moved aside as "prefs.json.corrupt"
//   (then ".corrupt.1", ".corrupt.2"), the store starts empty and one error is logged. A file that
//   cannot be read (no permission, not a regular file) is left in place: the store runs on the
//   defaults for the run and never writes over it.
// - A key holds one type; setting another type replaces it. Getters answer the default when the
//   key is absent or holds another type.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Prefs {
 public:
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();  // writes now (the game saves at pause and quit)
};

}  // namespace engine
