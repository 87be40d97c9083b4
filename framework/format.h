// framework/format.h: composite formatting with "{n}" placeholders.
//
//   Utility::String::Format("{0} Expand, Now Capacity : {1}", "UpdateContainer", 128);
//
// Rules:
// - A placeholder is "{index[,alignment][:format]}"; "{{" and "}}" stand for single braces.
// - An index beyond the arguments, a stray brace or a malformed placeholder raises
//   NorvaneFrameworkException "Format is invalid."; nothing reads past the argument list.
// - Number formats: D[n] (integers), F[n], N[n] (grouped), X[n]/x[n] (integers) and patterns of
//   0 # . , ("0.00", "#,##0"). Texts, booleans and empty arguments ignore the format part.
// - Safe from any thread: each thread reuses its own text buffer; results are copies.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Norvane {

// What can be handed to a format: numbers, texts, enums, and objects with ToString() or <<.
// Other pointers are not: an address is no text, and a pointer to an argument list must reach
// the list form.
template <class T, class U = std::remove_cvref_t<T>>
concept Formattable = std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_null_pointer_v<U> ||
    std::is_convertible_v<const U&, const char*> ||
    (!std::is_pointer_v<U> && (
                                  std::is_convertible_v<const U&, std::string_view> ||
                                  requires(const U& v) { v.ToString(); } ||
                                  requires(std::ostream & os, const U& v) { os << v; }));

// One argument of a format: its text form, or its number for number formats.
class FormatArg {
 public:
  enum class Kind { Null, Text, Signed, Unsigned, Float, Double };

  FormatArg() = default;
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, FormatArg> && Formattable<T>)
      FormatArg(const T& value) {  // NOLINT: implicit, like any object handed to a format
    Assign(value);
  }

  Kind kind() const { return kind_; }
  // The text an argument shows without a format part (numbers as the shortest exact form).
  std::string Text() const;
  // The text with a format part; raises "Format is invalid." for a format the value cannot take.
  std::string Text(std::string_view format) const;

 private:
  template <class T>
  void Assign(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
      kind_ = Kind::Null;
    } else if constexpr (std::is_same_v<U, bool>) {
      kind_ = Kind::Text;
      text_ = v ? "True" : "False";
    } else if constexpr (std::is_same_v<U, char>) {
      kind_ = Kind::Text;
      text_.assign(1, v);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
      kind_ = Kind::Signed;
      signed_ = v;
      bytes_ = sizeof(U);
    } else if constexpr (std::is_integral_v<U>) {
      kind_ = Kind::Unsigned;
      unsigned_ = v;
      bytes_ = sizeof(U);
    } else if constexpr (std::is_same_v<U, float>) {
      kind_ = Kind::Float;
      double_ = v;
    } else if constexpr (std::is_floating_point_v<U>) {
      kind_ = Kind::Double;
      double_ = static_cast<double>(v);
    } else if constexpr (std::is_enum_v<U>) {
      Assign(static_cast<std::underlying_type_t<U>>(v));
    } else if constexpr (std::is_convertible_v<const U&, const char*>) {
      const char* s = v;
      kind_ = s ? Kind::Text : Kind::Null;
      if (s) text_ = s;
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      kind_ = Kind::Text;
      text_ = std::string_view(v);
    } else if constexpr (requires { v.ToString(); }) {
      kind_ = Kind::Text;
      text_ = std::string(v.ToString());
    } else {
      std::ostringstream os;
      os << v;
      kind_ = Kind::Text;
      text_ = os.str();
    }
  }

  Kind kind_ = Kind::Null;
  std::string text_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double double_ = 0;
  int bytes_ = 8;
};

namespace Utility {

class String {
 public:
  // Null `format` raises "Format is invalid.".
  static std::string Format(const char* format, std::span<const FormatArg> args);
  static std::string Format(std::string_view format, std::span<const FormatArg> args);
  // The argument-list form: a null list raises "Args is invalid.".
  static std::string Format(const char* format, const std::vector<FormatArg>* args);

  template <class... Args>
  requires(sizeof...(Args) > 0 &&
           (std::is_constructible_v<FormatArg, const Args&> && ...)) static std::string
      Format(const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list));
  }
  template <class... Args>
  requires(sizeof...(Args) > 0 &&
           (std::is_constructible_v<FormatArg, const Args&> && ...)) static std::string
      Format(std::string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list));
  }
};

}  // namespace Utility
}  // namespace Norvane
