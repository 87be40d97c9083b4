/*
 * Fills the {index,alignment:format} items of a template with arguments. String::Format scans the
 * template and passes each item's format part to FormatArg::Text, which chooses a standard letter
 * or falls back to a digit pattern; AppendAligned then pads the result. Invalid throws out of
 * whichever step rejects its input, so the caller gets no partial text. Floating-point digits come
 * from std::to_chars, which ignores the locale.
 */
#include "framework/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "framework/exception.h"

namespace Norvane {
namespace {

[[noreturn]] void Invalid() { throw NorvaneFrameworkException("Format is invalid."); }

// The fewest digits that read back as the same value, written out in full from 0.0001 up to
// 1E+15 (1E+07 for single precision), with an exponent of at least two digits beyond:
// 0.0001, 123456.7, 1E-05, 1E+20.
std::string Shortest(double v, bool single) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Single precision must be narrowed before the digits are chosen: 0.1f kept as a double would
  // print as 0.10000000149011612.
  auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v),
                                  std::chars_format::scientific)
                  : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, r.ptr);  // [-]d[.ddd]e(+|-)XX
  size_t e = sci.find('e');
  int exponent = std::atoi(sci.c_str() + e + 1);
  std::string sign = sci.starts_with('-') ? "-" : "";
  std::string digits;
  for (size_t i = sign.size(); i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  if (exponent < -4 || exponent >= (single ? 7 : 15)) {
    // to_chars already writes a sign and at least two exponent digits, so only the letter changes.
    sci[e] = 'E';
    return sci;
  }
  // The exponent places the point among the bare digits. 0.00123 has digits 123 and exponent -3,
  // so two zeros go in front; 1200 has 12 and 3, so two go behind; 123.45 has 12345 and 2, so the
  // point falls after three digits.
  std::string out;
  if (exponent < 0) {
    out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (digits.size() <= size_t(exponent) + 1) {
    out = digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
  }
  if (out == "0") return out;  // no "-0"
  return sign + out;
}

std::string Fixed(double v, int decimals) {
  if (std::isnan(v) || std::isinf(v)) return Shortest(v, false);
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  // A small negative can round to zero: -0.001 at two decimals comes out as "-0.00" and loses its
  // sign here.
  if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

// Inserts "," every three digits of the integer part.
std::string Group(const std::string& number) {
  size_t begin = number.starts_with('-') ? 1 : 0;
  size_t end = number.find('.');
  if (end == std::string::npos) end = number.size();
  std::string out = number.substr(0, begin);
  for (size_t i = begin; i < end; ++i) {
    out += number[i];
    // A comma follows a digit when the count still to come is a multiple of three: in 1234567, six
    // are left after the 1 and three after the 4, giving 1,234,567.
    size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += number.substr(end);
  return out;
}

// Precision digits after a standard format letter; -1 when absent.
int Precision(std::string_view format) {
  if (format.size() == 1) return -1;
  int n = 0;
  auto r = std::from_chars(format.data() + 1, format.data() + format.size(), n);
  // The digits must reach the end of the format, so "F2x" is refused, as is a precision above 99.
  if (r.ec != std::errc() || r.ptr != format.data() + format.size() || n > 99) Invalid();
  return n;
}

// The sign is set aside so that zeros go behind it: "-7" with a minimum of 3 becomes "-007". The
// -1 that Precision returns for an absent number pads nothing.
std::string PadDigits(std::string digits, int minDigits) {
  bool negative = digits.starts_with('-');
  if (negative) digits.erase(0, 1);
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

// Patterns of 0 # . , such as "0.00", "#.##" or "#,##0".
std::string Pattern(double v, std::string_view format) {
  size_t dot = format.find('.');
  std::string_view intPart = format.substr(0, dot);
  std::string_view decPart = dot == std::string_view::npos ? "" : format.substr(dot + 1);
  int minInt = 0, minDec = 0, maxDec = 0;
  bool grouped = false;
  for (char c : intPart) {
    if (c == '0')
      ++minInt;
    else if (c == ',')
      grouped = true;
    else if (c != '#')
      Invalid();
  }
  for (char c : decPart) {
    if (c == '0') {
      if (maxDec != minDec) Invalid();  // "0" after "#" has no meaning
      ++minDec;
      ++maxDec;
    } else if (c == '#') {
      ++maxDec;
    } else {
      Invalid();
    }
  }
  std::string out = Fixed(v, maxDec);
  size_t point = out.find('.');
  if (point != std::string::npos) {
    // Fixed wrote maxDec decimals; zeros are now trimmed back to minDec. With "0.0#", 1.50 becomes
    // 1.5; with "#.##", 2.00 loses both zeros and then its point.
    size_t keep = point + 1 + static_cast<size_t>(minDec);
    while (out.size() > keep && out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  bool negative = out.starts_with('-');
  std::string body = negative ? out.substr(1) : out;
  point = body.find('.');
  std::string whole = body.substr(0, point);
  std::string rest = point == std::string::npos ? "" : body.substr(point);
  // Without a "0" before the point, a zero integer part is not written: "#.##" turns 0.5 into
  // ".5".
  if (minInt == 0 && whole == "0") whole.clear();
  whole = PadDigits(whole, minInt);
  std::string number = whole + rest;
  // Grouping comes after padding so that the added zeros are grouped too: 12 under "0,000" becomes
  // 0012, then 0,012.
  if (grouped) number = Group(number);
  // The pattern "#" leaves nothing of a zero value, which still has to show as a digit.
  if (number.empty()) number.push_back('0');
  if (negative) number.insert(number.begin(), '-');
  return number;
}

// A positive alignment pads on the left and a negative one on the right; text already as wide as
// asked is never cut. The width counts bytes, not characters.
void AppendAligned(std::string& out, const std::string& text, int alignment) {
  size_t width = static_cast<size_t>(std::abs(alignment));
  size_t pad = text.size() < width ? width - text.size() : 0;
  if (alignment > 0) out.append(pad, ' ');
  out += text;
  if (alignment < 0) out.append(pad, ' ');
}

// One buffer per thread keeps its capacity between calls and needs no lock. Nothing that runs
// while a text is being built may call Format on the same thread, since that would clear it.
std::string& Builder() {
  thread_local std::string builder = [] {
    std::string s;
    s.reserve(1024);
    return s;
  }();
  return builder;
}

}  // namespace

std::string FormatArg::Text() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Text:
      return text_;
    case Kind::Signed:
      return std::to_string(signed_);
    case Kind::Unsigned:
      return std::to_string(unsigned_);
    case Kind::Float:
      return Shortest(double_, true);
    case Kind::Double:
      return Shortest(double_, false);
  }
  return {};
}

std::string FormatArg::Text(std::string_view format) const {
  // Null and text arguments ignore the format part, so it is not even checked for them.
  if (format.empty() || kind_ == Kind::Null || kind_ == Kind::Text) return Text();
  bool integer = kind_ == Kind::Signed || kind_ == Kind::Unsigned;
  // F, N and the patterns work on this double, which holds integers exactly up to 2^53; D and X
  // use the stored integer instead.
  double value = kind_ == Kind::Signed     ? static_cast<double>(signed_)
                 : kind_ == Kind::Unsigned ? static_cast<double>(unsigned_)
                                           : double_;
  char letter = format[0];
  switch (letter) {
    case 'D':
    case 'd': {
      if (!integer) Invalid();
      return PadDigits(Text(), Precision(format));
    }
    case 'F':
    case 'f': {
      int p = Precision(format);
      return Fixed(value, p < 0 ? 2 : p);
    }
    case 'N':
    case 'n': {
      int p = Precision(format);
      return Group(Fixed(value, p < 0 ? 2 : p));
    }
    case 'X':
    case 'x': {
      if (!integer) Invalid();
      uint64_t bits = kind_ == Kind::Signed ? static_cast<uint64_t>(signed_) : unsigned_;
      // Widening a negative value to 64 bits fills the upper bits with ones; the mask cuts them
      // back, so -1 with bytes_ at 4 gives FFFFFFFF. Eight bytes skip it because a shift by 64 is
      // undefined.
      if (bytes_ < 8) bits &= (uint64_t{1} << (8 * bytes_)) - 1;
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
      std::string hex(buf, r.ptr);
      if (letter == 'X')
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return PadDigits(hex, Precision(format));
    }
    default:
      if (format.find_first_not_of("0#.,") != std::string_view::npos) Invalid();
      return Pattern(value, format);
  }
}

namespace Utility {

std::string String::Format(const char* format, std::span<const FormatArg> args) {
  // Must come before the conversion, as building a string_view from a null pointer is undefined.
  if (!format) Invalid();
  return Format(std::string_view(format), args);
}

std::string String::Format(const char* format, const std::vector<FormatArg>* args) {
  if (!format) Invalid();
  if (!args) throw NorvaneFrameworkException("Args is invalid.");
  return Format(std::string_view(format), std::span<const FormatArg>(*args));
}

std::string String::Format(std::string_view format, std::span<const FormatArg> args) {
  std::string& out = Builder();
  out.clear();
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    char c = format[i];
    // Doubled braces are literal: "{{0}}" gives "{0}" and reads no argument.
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Invalid();
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) Invalid();
    std::string_view item = format.substr(i + 1, close - i - 1);
    if (item.find('{') != std::string_view::npos) Invalid();
    // The colon is split off first, and the comma is then sought only in front of it. So
    // "{0,-8:F2}" yields index 0, alignment -8 and format F2, while the comma in "{0:#,##0}" stays
    // part of the pattern.
    size_t colon = item.find(':');
    std::string_view formatPart = colon == std::string_view::npos ? "" : item.substr(colon + 1);
    std::string_view head = item.substr(0, colon);
    size_t comma = head.find(',');
    std::string_view index = head.substr(0, comma);
    while (!index.empty() && index.back() == ' ') index.remove_suffix(1);
    size_t argIndex = 0;
    // from_chars skips no blanks, so "{0 ,5}" passes thanks to the trimming above but "{ 0}" is
    // refused.
    auto r = std::from_chars(index.data(), index.data() + index.size(), argIndex);
    if (index.empty() || r.ec != std::errc() || r.ptr != index.data() + index.size()) Invalid();
    if (argIndex >= args.size()) Invalid();
    int alignment = 0;
    if (comma != std::string_view::npos) {
      std::string_view a = head.substr(comma + 1);
      while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
      while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
      // Parsed as a signed number for the left-aligned form; the limit below bounds the padding
      // one item can add.
      auto ar = std::from_chars(a.data(), a.data() + a.size(), alignment);
      if (a.empty() || ar.ec != std::errc() || ar.ptr != a.data() + a.size() ||
          std::abs(alignment) > 100000)
        Invalid();
    }
    AppendAligned(out, args[argIndex].Text(formatPart), alignment);
    i = close + 1;
  }
  return out;  // a copy: the buffer is reused by the next call
}

}  // namespace Utility
}  // namespace Norvane
