// Data tables as the game reads them: the first byte picks the reader, the rest is the table.
//   0: a CSV table bound to a record type (header titles, typed cells, an enumeration)
//   1: a CSV table read as rows of title -> cell
//   2: the current language's table, loaded from the resources as at start
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "framework/exception.h"
#include "services/config_manager.h"
#include "services/language_manager.h"
#include "tests/fuzz/fuzz_engine.h"

namespace {
enum class Kind { A, B };
struct Row {
  int id = 0;
  std::string name;
  double weight = 0;
  bool on = false;
  Kind kind = Kind::A;
  static std::vector<Lumo::CsvField<Row>> CsvFields() {
    return {Lumo::CsvField<Row>::Of("id", &Row::id), Lumo::CsvField<Row>::Of("name", &Row::name),
            Lumo::CsvField<Row>::Of("weight", &Row::weight),
            Lumo::CsvField<Row>::Of("on", &Row::on),
            Lumo::CsvField<Row>::Enum("kind", &Row::kind, {{"A", Kind::A}, {"B", Kind::B}})};
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Engine& engine = tessaro::fuzz::FuzzEngine();
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        Lumo::ConfigManager::Instance().ParseCsvContentByAttribute<Row>(text);
        break;
      case 1:
        Lumo::ConfigManager::Instance().ParseConfig(text);
        break;
      case 2: {
        std::string file = engine.options().assetsDir + "/Resources/" +
                           Lumo::LanguageManager::ResourcePath(engine::SystemLanguage::English) +
                           ".json";
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        engine::Resources::ClearCache();
        Lumo::LanguageManager::Instance().Reload();
        Lumo::LanguageManager::Instance().GetText("Continue");
        break;
      }
    }
  } catch (const Lumo::CsvTableError&) {
    // a bad table is reported to its caller this way
  } catch (const Norvane::NorvaneFrameworkException&) {
    // and a bad header of a typed table this way
  }
  return 0;
}
