// The catalogue table: the parser's errors, and the real table's shape.
#include "tools/assetgen/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include "tools/assetgen/fonts.h"

namespace assetgen {
namespace {

// Feeds ParseCatalogue malformed rows and expects a std::runtime_error whose text holds a given
// fragment, then checks a small valid table and the real catalogue.csv. Each BadLine becomes one
// test case through the value-parameterised fixture, so a new rejection rule needs only a new row.
// The last two tests each load the real table afresh and share no state.
struct BadLine {
  const char* name;
  const char* text;
  const char* message;  // a fragment of the error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadLine's namespace.
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.name; }

class CatalogueErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(CatalogueErrors, RejectedWithLineNumber) {
  try {
    ParseCatalogue(GetParam().text);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The name field becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogueErrors,
    ::testing::Values(
        BadLine{"too_few_fields", "1,cat,animal\n", "line 1"},
        BadLine{"not_a_number", "x,cat,animal,emoji:1F431\n", "index is not a number"},
        BadLine{"out_of_order", "1,cat,animal,emoji:1F431\n3,dog,animal,emoji:1F436\n",
                "line 2: index out of order"},
        BadLine{"repeated_name", "1,cat,animal,emoji:1F431\n2,cat,animal,emoji:1F436\n",
                "repeated name cat"},
        BadLine{"unknown_kind", "1,cat,animal,sticker:cat\n", "unknown source kind"},
        BadLine{"bad_code_point", "1,cat,animal,emoji:12G4\n", "bad code point"},
        BadLine{"unknown_shape", "1,Cube,other,shape:cone\n", "unknown shape"},
        BadLine{"bad_colour", "1,Text_A,letter,glyph:A,red\n", "bad colour"},
        BadLine{"no_kind", "1,cat,animal,1F431\n", "kind:value"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Catalogue, CommentsBlankLinesAndCarriageReturnsAreFine) {
  // The first row ends in a carriage return right after its colour; the second has a trailing
  // comma, which leaves its colour field empty.
  auto e =
      ParseCatalogue("# head\n\n1,Text_A,letter,glyph:A,#FF0000\r\n2,cat,animal,emoji:1F431,\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].colour, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(e[0].codePoint(), U'A');
  EXPECT_EQ(e[1].codePoint(), char32_t(0x1F431));
}

// The board finds templates by index range; the table must keep every kind in its folder.
TEST(Catalogue, RealTableHasAllKindsInTheirFolders) {
  auto entries = LoadCatalogue(std::string(TESSARO_SOURCE_ASSETS) + "/catalogue.csv");
  ASSERT_EQ(entries.size(), 192u);
  // Both ends are inclusive and the ranges meet without gaps: 29 + 28 + 35 + 40 + 39 + 21 = 192.
  const std::map<std::string, std::pair<int, int>> ranges = {
      {"animal", {1, 29}}, {"food", {30, 57}},    {"letter", {58, 92}},
      {"life", {93, 132}}, {"other", {133, 171}}, {"travel", {172, 192}}};
  for (const auto& e : entries) {
    auto it = ranges.find(e.category);
    // Must be fatal, since the next lines dereference the iterator.
    ASSERT_NE(it, ranges.end()) << e.name << " in unknown folder " << e.category;
    EXPECT_GE(e.index, it->second.first) << e.name;
    EXPECT_LE(e.index, it->second.second) << e.name;
  }
  // The vector counts from 0 but the table from 1, so entries[1] is index 2.
  EXPECT_EQ(entries[1].name, "cow");  // the first level's kind
  EXPECT_EQ(entries[191].name, "wheel");
}

TEST(Catalogue, EveryEmojiIsInTheFontAndNoPictureIsUsedTwice) {
  auto entries = LoadCatalogue(std::string(TESSARO_SOURCE_ASSETS) + "/catalogue.csv");
  Fonts fonts;
  std::set<std::string> sources;
  for (const auto& e : entries) {
    if (e.kind == "emoji") {
      EXPECT_TRUE(fonts.HasEmoji(e.codePoint())) << e.name << " " << e.value;
    }
    // Colour is not in the key, so one glyph in two colours counts as a repeat; shapes may share a
    // value.
    if (e.kind != "shape") {
      EXPECT_TRUE(sources.insert(e.kind + ":" + e.value).second) << e.name;
    }
  }
}

}  // namespace
}  // namespace assetgen
