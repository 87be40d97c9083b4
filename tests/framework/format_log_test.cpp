/*
 * Pins down the text formatter and the two log front ends built on it. Tables of format, arguments
 * and expected text go through String::Format, and expected failures are turned into plain strings
 * by catching the framework exception and returning its message. The log tests then change the
 * output installed behind NorvaneFrameworkLog, which is static state shared by the whole process.
 * Tests that install an output put null back before they end, by hand or through LogScope, so a
 * later test doesn't write into an earlier one's recorder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "framework/exception.h"
#include "framework/format.h"
#include "framework/log.h"
#include "recording_log.h"
#include "tests/support/engine_fixture.h"

namespace {

using Norvane::FormatArg;
using Norvane::NorvaneFrameworkException;
using Norvane::NorvaneFrameworkLog;
using Norvane::NorvaneFrameworkLogLevel;
using Norvane::Utility::String;

// Only the framework's own exception becomes text here; another type passes through and fails the
// test. The fallback string differs from the messages compared below, so a call that wrongly
// succeeds shows up as a mismatch.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const NorvaneFrameworkException& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// One table row. The malformed-format table leaves expected empty and doesn't read it, because
// there the exception's message is what gets compared.
struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

TEST(Format, FillsPlaceholders) {
  // Stands for an argument of class type: the formatter has to take its text from ToString, as the
  // row expecting "named" shows.
  struct Named {
    std::string ToString() const { return "named"; }
  };
  // A positive width pads on the left and a negative one on the right, so "abc" in 5 gives "  abc"
  // or "abc  ", while width 2 cuts nothing off. Doubled braces are literal, so "{{{0}}}" with 7 is
  // a brace, the value and a brace. Hex follows the argument's own size: int8_t -1 gives FF, not
  // eight digits. A float prints its own shortest form, 0.1, and not the digits it gains as a
  // double.
  const FormatCase cases[] = {
      {"{0} Expand, Now Capacity : {1}",
       {"UpdateContainer", 128},
       "UpdateContainer Expand, Now Capacity : 128"},
      {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
      {"{{{0}}} {{}}", {7}, "{7} {}"},
      {"[{0,5}][{0,-5}][{0,2}]", {"abc"}, "[  abc][abc  ][abc]"},
      {"{0:D3} {1:D3}", {7, -7}, "007 -007"},
      {"{0:F2} {0:F0} {1:F}", {3.14159, 2}, "3.14 3 2.00"},
      {"{0:N0} {1:N1}", {1234567, -9876.54}, "1,234,567 -9,876.5"},
      {"{0:X} {0:x4} {1:X}", {255, int8_t{-1}}, "FF 00ff FF"},
      {"{0:0.00} {0:#.##} {1:000} {2:#,##0}", {2.5, 7, 12345}, "2.50 2.5 007 12,345"},
      {"{0} {1} {2} {3}", {true, 0.1f, 'c', 1e20}, "True 0.1 c 1E+20"},
      // Written out in full from 0.0001 up to 1E+15, as the game's texts show them.
      {"{0} {1} {2} {3} {4}",
       {0.0001, 0.00001, 123456.75, -2.5e-3, 1e14},
       "0.0001 1E-05 123456.75 -0.0025 100000000000000"},
      {"{0} {1} {2}", {1e15, 1234567.0f, 0.0}, "1E+15 1234567 0"},
      {"[{0}] [{0:D5}]", {static_cast<const char*>(nullptr)}, "[] []"},
      {"{0:D9}", {"text ignores formats"}, "text ignores formats"},
      {"{0}", {Named{}}, "named"},
      {"no placeholders", {}, "no placeholders"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(String::Format(c.format, std::span<const FormatArg>(c.args)), c.expected) << c.format;
}

TEST(Format, RejectsMalformedFormats) {
  // Rows cover an index past the end of the list, unclosed and stray braces, an index that is
  // missing, negative or not a number, a bad width, nested placeholders, D on a non-integer, an
  // unknown letter and an oversized precision. All must raise the same message.
  const FormatCase cases[] = {
      {"{1}", {1}, ""},   {"{0} {", {1}, ""},    {"} {0}", {1}, ""},   {"{a}", {1}, ""},
      {"{0", {1}, ""},    {"{-1}", {1}, ""},     {"{0:D}", {2.5}, ""}, {"{0:Q}", {3}, ""},
      {"{0,x}", {3}, ""}, {"{0:F999}", {3}, ""}, {"{}", {1}, ""},      {"{0{1}}", {1, 2}, ""},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(MessageOf([&] { String::Format(c.format, std::span<const FormatArg>(c.args)); }),
              "Format is invalid.")
        << c.format;
}

TEST(Format, NullFormatAndNullListRaise) {
  const char* none = nullptr;
  // The null format is tried with a direct argument and with a list, since these are separate ways
  // into Format. A null list has a message of its own.
  std::vector<FormatArg> args{1};
  EXPECT_EQ(MessageOf([&] { String::Format(none, 1); }), "Format is invalid.");
  EXPECT_EQ(MessageOf([&] { String::Format(none, &args); }), "Format is invalid.");
  EXPECT_EQ(
      MessageOf([&] { String::Format("{0}", static_cast<std::vector<FormatArg>*>(nullptr)); }),
      "Args is invalid.");
  // A pointer to a list stands for its elements, so {0} is the first element and not the pointer
  // itself.
  EXPECT_EQ(String::Format("{0}", &args), "1");
}

TEST(Format, ResultsAreIndependentCopies) {
  std::string first = String::Format("{0}", "first");
  std::string second = String::Format("{0}{0}{0}", "second");
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "secondsecondsecond");
}

TEST(Format, EachThreadHasItsOwnBuffer) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed, and the main thread reads the
  // counts after the joins. The index t is captured by value because the loop goes on changing it.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        std::string expected = std::to_string(t) + ":" + std::to_string(i);
        if (String::Format("{0}:{1}", t, i) != expected) ++wrong[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(FrameworkLog, WithoutOutputNothingIsFormattedOrWritten) {
  NorvaneFrameworkLog::SetLogHelper(nullptr);
  tessaro::test::LogCapture engineLog;
  engine::Log::SetEnabled(true);
  // Both of these formats would raise "Format is invalid." if they were processed, so the absence
  // of an exception proves that formatting is skipped when no output is installed.
  const char* none = nullptr;
  EXPECT_NO_THROW(NorvaneFrameworkLog::Info(none, 1));
  EXPECT_NO_THROW(NorvaneFrameworkLog::Error("{5}", 1));
  NorvaneFrameworkLog::Error("dropped");
  EXPECT_TRUE(engineLog.lines().empty());
}

TEST(FrameworkLog, DefaultOutputWritesToTheEngineChannels) {
  tessaro::test::LogCapture engineLog;
  engine::Log::SetEnabled(true);
  NorvaneFrameworkLog::SetLogHelper(std::make_shared<Norvane::DefaultLogHelper>());
  NorvaneFrameworkLog::Info("{0} Expand, Now Capacity : {1}", "UpdateContainer", 128);
  NorvaneFrameworkLog::Warning("warn {0}", 1);
  Norvane::Log::Error("error");
  // Removed before the ASSERT below, because a failing ASSERT returns from the test at once and
  // would leave the helper installed.
  NorvaneFrameworkLog::SetLogHelper(nullptr);
  ASSERT_EQ(engineLog.lines().size(), 3u);
  EXPECT_EQ(engineLog.lines()[0],
            std::make_pair(engine::LogLevel::Info,
                           std::string("UpdateContainer Expand, Now Capacity : 128")));
  EXPECT_EQ(engineLog.lines()[1], std::make_pair(engine::LogLevel::Warning, std::string("warn 1")));
  EXPECT_EQ(engineLog.lines()[2], std::make_pair(engine::LogLevel::Error, std::string("error")));

  Norvane::DefaultLogHelper helper;
  // Level 7 makes the helper raise, with the logged text as the exception's message.
  EXPECT_EQ(MessageOf([&] { helper.Log(static_cast<NorvaneFrameworkLogLevel>(7), "odd level"); }),
            "odd level");
}

TEST(FrameworkLog, GameFacadeForwardsEveryForm) {
  fwtest::LogScope log;
  const char* none = nullptr;
  std::vector<FormatArg> list{"x", 2};
  Norvane::Log::Info("GI Init");
  Norvane::Log::Warning("{0}{1}", "a", 1);
  Norvane::Log::Error("{0}{1}{2}", 1, 2, 3);
  Norvane::Log::Info("{0}-{1}", &list);
  // With an output installed the format is really processed, so the null format raises here,
  // unlike in the test without output.
  EXPECT_EQ(MessageOf([&] { Norvane::Log::Info(none, 1); }), "Format is invalid.");
  using L = NorvaneFrameworkLogLevel;
  std::vector<std::pair<L, std::string>> expected = {
      {L::Info, "GI Init"}, {L::Warning, "a1"}, {L::Error, "123"}, {L::Info, "x-2"}};
  EXPECT_EQ(log->lines, expected);
}

}  // namespace
