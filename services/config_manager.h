// services/config_manager.h: configuration texts from bundles and resources, and the
// comma-separated tables inside them.
//
//   struct LevelRow {
//     int id = 0; std::string name; Kind kind = Kind::A;
//     static std::vector<Lumo::CsvField<LevelRow>> CsvFields() {
//       return {Lumo::CsvField<LevelRow>::Of("id", &LevelRow::id),
//               Lumo::CsvField<LevelRow>::Of("name", &LevelRow::name),
//               Lumo::CsvField<LevelRow>::Enum("kind", &LevelRow::kind, {{"A", Kind::A}, ...})};
//     }
//   };
//   auto rows = GI::Config().ParseCsvContentByAttribute<LevelRow>(text);
//
// Table text rules:
// - Lines end at "\n", "\r" or "\r\n"; the first line holds the titles. A line that is exactly
//   empty is skipped. Cells are split at every comma: there is no quoting (a quote is a plain
//   character of its cell), and cells are not trimmed.
// - A leading byte-order mark is kept: it is part of the first title (the asset generator writes
//   the game's tables without one).
// - Untyped parse (ParseConfig): rows whose first cell is empty are skipped; a cell beyond the
//   titles logs "The table format error" and is dropped; a repeated title throws
//   CsvTableError at the first row that fills both columns.
// - Typed parse: an empty or repeated title throws NorvaneFrameworkException (no message) at the
//   header; a missing column, a short row or a cell that does not convert throws CsvTableError;
//   no partial list is ever returned. Standard conversions: whole numbers (optional sign, no
//   fraction), decimals, true/false in any letter case, text as it stands; enumerations by number
//   or by exact member name. Whole-number cells may carry surrounding spaces.
// - Empty content has no header: both parsers throw CsvTableError.
// - Main thread only (bundle reads); the parsers hold no state.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/exception.h"

namespace Lumo {

class CsvTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace csv {
// The lines of a table text (line ends removed).
std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string> SplitCells(std::string_view line);
// The standard conversions; CsvTableError naming the cell when it does not convert.
int64_t ToInteger(std::string_view cell, int64_t min, int64_t max);
double ToDecimal(std::string_view cell);
bool ToBool(std::string_view cell);
}  // namespace csv

// The binding of one field of record type T to a column: its title, the name of a custom
// conversion (empty: the standard one) and the routine that stores a cell in a record.
template <class T>
struct CsvField {
  std::string title;
  std::string customProc;
  std::function<void(T&, const std::string&)> set;

  // Standard conversion by the member's type.
  template <class M>
  static CsvField Of(std::string title, M T::*member);
  // An enumeration: a whole number picks the member of that number, else the exact name.
  template <class E>
  static CsvField Enum(std::string title, E T::*member,
                       std::initializer_list<std::pair<const char*, E>> names);
  // A conversion routine of the record: `proc(cell)` gives the value to store.
  template <class M>
  static CsvField Custom(std::string title, std::string procName, M T::*member,
                         M (*proc)(const std::string&));
};

class IConfigManager {
 public:
  using TextCallback = std::function<void(const std::string&)>;
  virtual ~IConfigManager() = default;
  virtual void Read(std::string_view _path, TextCallback _callback) = 0;
  virtual void ReadCache(std::string_view _path, TextCallback _callback) = 0;
  virtual std::string ReadConfigByAB(std::string_view _abPath, std::string_view _path) = 0;
  virtual std::string ReadConfigByAB(std::string_view _path) = 0;
  virtual std::string ReadJsonFile(std::string_view _path) = 0;
  virtual std::vector<std::map<std::string, std::string>> ParseConfig(
      std::string_view _content) = 0;

  template <class T>
  std::vector<T> ParseCsvContentByAttribute(std::string_view _content);
};

class ConfigManager : public IConfigManager {
 public:
  static ConfigManager& Instance();

  void Read(std::string_view _path, TextCallback _callback) override;
  void ReadCache(std::string_view _path, TextCallback _callback) override;
  std::string ReadConfigByAB(std::string_view _abPath, std::string_view _path) override;
  std::string ReadConfigByAB(std::string_view _path) override;
  std::string ReadJsonFile(std::string_view _path) override;
  std::vector<std::map<std::string, std::string>> ParseConfig(std::string_view _content) override;
};

// --- template definitions ----------------------------------------------------------------

template <class T>
template <class M>
CsvField<T> CsvField<T>::Of(std::string title, M T::*member) {
  CsvField f{std::move(title), {}, nullptr};
  f.set = [member](T& record, const std::string& cell) {
    if constexpr (std::is_same_v<M, std::string>)
      record.*member = cell;
    else if constexpr (std::is_same_v<M, bool>)
      record.*member = csv::ToBool(cell);
    else if constexpr (std::is_integral_v<M>)
      record.*member = static_cast<M>(
          csv::ToInteger(cell, std::numeric_limits<M>::min(), std::numeric_limits<M>::max()));
    else if constexpr (std::is_floating_point_v<M>)
      record.*member = static_cast<M>(csv::ToDecimal(cell));
    else
      static_assert(sizeof(M) == 0, "no standard conversion for this field type");
  };
  return f;
}

template <class T>
template <class E>
CsvField<T> CsvField<T>::Enum(std::string title, E T::*member,
                              std::initializer_list<std::pair<const char*, E>> names) {
  static_assert(std::is_enum_v<E>);
  std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
  CsvField f{std::move(title), {}, nullptr};
  f.set = [member, table](T& record, const std::string& cell) {
    using U = std::underlying_type_t<E>;
    U n{};
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
    if (ec == std::errc() && end == cell.data() + cell.size() && !cell.empty()) {
      record.*member = static_cast<E>(n);
      return;
    }
    for (const auto& [name, value] : table)
      if (name == cell) {
        record.*member = value;
        return;
      }
    throw CsvTableError("\"" + cell + "\" names no member of the enumeration");
  };
  return f;
}

template <class T>
template <class M>
CsvField<T> CsvField<T>::Custom(std::string title, std::string procName, M T::*member,
                                M (*proc)(const std::string&)) {
  CsvField f{std::move(title), std::move(procName), nullptr};
  f.set = [member, proc](T& record, const std::string& cell) { record.*member = proc(cell); };
  return f;
}

template <class T>
std::vector<T> IConfigManager::ParseCsvContentByAttribute(std::string_view _content) {
  std::vector<std::string_view> lines = csv::SplitLines(_content);
  if (lines.empty()) throw CsvTableError("the table has no header line");
  std::map<std::string, size_t> columns;
  std::vector<std::string> titles = csv::SplitCells(lines[0]);
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i].empty() || !columns.emplace(titles[i], i).second)
      throw Norvane::NorvaneFrameworkException();
  const std::vector<CsvField<T>> fields = T::CsvFields();
  std::vector<T> out;
  for (size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].empty()) continue;
    std::vector<std::string> cells = csv::SplitCells(lines[l]);
    T record{};
    for (const CsvField<T>& f : fields) {
      auto col = columns.find(f.title);
      if (col == columns.end()) throw CsvTableError("no column \"" + f.title + "\" in the table");
      if (col->second >= cells.size())
        throw CsvTableError("line " + std::to_string(l + 1) + " has no cell for \"" + f.title +
                            "\"");
      f.set(record, cells[col->second]);
    }
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace Lumo
