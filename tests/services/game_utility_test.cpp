/*
 * Pins down helpers for MD5 digests, JSON answers read into nested maps, range-checked number
 * reading, record serialization and colours given in bytes. The answer tests go from text to a
 * ResponseMap and then through AsMap or AsJson to a single value. The serialization tests turn
 * records into text and back, either bare or with a type name that must be registered beforehand.
 */
#include "services/game_utility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace GameUtility;

TEST(Md5Test, Rfc1321Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {[] {
         // Builds 80 characters, more than the 64 bytes of one MD5 block, so state has to carry
         // over between blocks. The 62-character text above also needs a second block, since its
         // padding and length no longer fit in the first.
         std::string s;
         for (int i = 0; i < 8; ++i) s += "1234567890";
         return s;
       }(),
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (auto& [text, digest] : cases) EXPECT_EQ(Ecryption::MD5(text), digest) << text;
  // The text's UTF-8 bytes, not its code points.
  EXPECT_EQ(Ecryption::MD5("\xE5\x85\x83"), "C16655DF815CF59B03075BAA5999A2BF");
}

TEST(ResponseMapTest, NestedObjectsBecomeMapsOtherValuesStay) {
  ResponseMap m = Serialization::DeserializeToDictionary(
      R"({"code":200,"big":9007199254740993,"msg":"ok","ok":true,"none":null,"list":[1,{"a":2}],
          "data":{"uid":"u1","inner":{"level":3}}})");
  ASSERT_TRUE(m.at("data").IsMap());
  // AsMap returns a pointer that is null for anything but a map, so IsMap is asserted before it is
  // followed.
  const ResponseMap& data = *m.at("data").AsMap();
  ASSERT_TRUE(data.at("inner").IsMap());
  EXPECT_EQ(data.at("inner").AsMap()->at("level").AsJson()->get<int64_t>(), 3);
  EXPECT_EQ(data.at("uid").AsJson()->get<std::string>(), "u1");
  // Whole numbers stay exact 64-bit integers.
  EXPECT_TRUE(m.at("big").AsJson()->is_number_integer());
  // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
  // give 9007199254740992.
  EXPECT_EQ(m.at("big").AsJson()->get<int64_t>(), 9007199254740993LL);
  EXPECT_TRUE(m.at("ok").AsJson()->get<bool>());
  EXPECT_TRUE(m.at("none").AsJson()->is_null());
  // Arrays are kept as the reader gives them, objects inside them included.
  EXPECT_TRUE(m.at("list").AsJson()->is_array());
  EXPECT_FALSE(m.at("list").IsMap());
  EXPECT_EQ(m.at("code").AsMap(), nullptr);
}

TEST(ResponseMapTest, TextThatIsNotAnObjectFails) {
  // Callers have two failures to expect: broken text raises the JSON library's own parse_error,
  // while valid JSON whose top level is not an object raises JsonTypeError.
  EXPECT_THROW(Serialization::DeserializeToDictionary("{\"a\":"), engine::Json::parse_error);
  EXPECT_THROW(Serialization::DeserializeToDictionary("[1,2]"), Serialization::JsonTypeError);
  EXPECT_THROW(Serialization::DeserializeToDictionary("\"text\""), Serialization::JsonTypeError);
}

TEST(ResponseMapTest, AnAnswerNestedTooDeepIsRefusedNotFollowed) {
  // Depth counts the objects: nested(2) is {"a":{"a":1}}.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
  };
  // A hostile server's 100,000 levels once exhausted the stack.
  EXPECT_THROW(Serialization::DeserializeToDictionary(nested(100000)),
               Serialization::JsonTypeError);
  // Together with the next line this fixes the limit exactly: 65 levels are refused and 64 are
  // read.
  EXPECT_THROW(Serialization::DeserializeToDictionary(nested(65)), Serialization::JsonTypeError);
  ResponseMap m = Serialization::DeserializeToDictionary(nested(64));
  const ResponseMap* inner = &m;
  // The outermost map is already level 1, so 63 steps reach level 64, whose "a" holds the number.
  for (int i = 1; i < 64; ++i) inner = inner->at("a").AsMap();
  EXPECT_EQ(inner->at("a").AsJson()->get<int>(), 1);
}

TEST(ResponseMapTest, NumbersThatDoNotFitAreIgnored) {
  ResponseMap m = Serialization::DeserializeToDictionary(
      R"({"small":7,"neg":-1,"huge":5000000000,"frac":1.5,"text":"3","max":18446744073709551615,
          "f":1e300})");
  struct Case {
    const char* key;
    bool stored;
    int32_t value;
  };
  // Nothing is rounded, cut or converted to make it fit: 5000000000 is above the int32 limit of
  // 2147483647, 1.5 is not whole, and "3" is text. An absent key behaves the same way and does not
  // throw.
  const Case ints[] = {{"small", true, 7},  {"neg", true, -1},  {"huge", false, 0},
                       {"frac", false, 0},  {"text", false, 0}, {"max", false, 0},
                       {"absent", false, 0}};
  for (auto& c : ints) {
    int32_t out = 0;
    EXPECT_EQ(TryReadNumber(m, c.key, out), c.stored) << c.key;
    EXPECT_EQ(out, c.value) << c.key;
  }
  // Starting from 99 shows that a refused read leaves the target alone. -1 must not wrap round to
  // 4294967295.
  uint32_t u = 99;
  EXPECT_FALSE(TryReadNumber(m, "neg", u));
  EXPECT_EQ(u, 99u);
  int64_t wide = 0;
  // The value refused for int32 is accepted here, so the range check follows the type of the
  // target.
  EXPECT_TRUE(TryReadNumber(m, "huge", wide));
  EXPECT_EQ(wide, 5000000000LL);
  float f = 2;
  // 1e300 is far above the largest float, about 3.4e38, but fits a double.
  EXPECT_FALSE(TryReadNumber(m, "f", f));
  EXPECT_EQ(f, 2.0f);
  double d = 0;
  EXPECT_TRUE(TryReadNumber(m, "f", d));
  EXPECT_EQ(d, 1e300);
}

struct Record {
  int level = 0;
  std::string name;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Record, level, name)
};
// The macro writes both directions; these two records are each used one way only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
struct OtherRecord {
  // Record has a level too, so a Record's text would fill this type without complaint. Only the
  // type name can tell the two apart.
  int level = 0;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(OtherRecord, level)
};
// Left unregistered on purpose, to show that Serialize_Json refuses a type it has no name for.
struct UnknownRecord {
  int level = 0;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(UnknownRecord, level)
};
#pragma GCC diagnostic pop

TEST(SerializationTest, ContentOnlyRoundTripWithoutIndentation) {
  std::string text = Serialization::Serialize_Json_ContentOnly(Record{4, "Ann"});
  // The bare form carries the fields alone, with no type name and no spaces.
  EXPECT_EQ(text, R"({"level":4,"name":"Ann"})");
  Record back = Serialization::Deserialize_Json_ContentOnly<Record>(text);
  EXPECT_EQ(back.level, 4);
  EXPECT_EQ(back.name, "Ann");
}

TEST(SerializationTest, TypedJsonRestoresOnlyTheRegisteredType) {
  // Both types are registered before use, so the refusal further down comes from a name that does
  // not match and not from an unknown type.
  Serialization::RegisterRecordType<Record>("Record");
  Serialization::RegisterRecordType<OtherRecord>("OtherRecord");
  std::string text = Serialization::Serialize_Json(Record{2, "Bo"});
  EXPECT_EQ(Serialization::Deserialize_Json<Record>(text).name, "Bo");
  // A type name that names another type, or none, is refused.
  EXPECT_THROW(Serialization::Deserialize_Json<OtherRecord>(text), Serialization::JsonTypeError);
  EXPECT_THROW(Serialization::Deserialize_Json<Record>(R"({"level":1,"name":"x"})"),
               Serialization::JsonTypeError);
  EXPECT_THROW(Serialization::Serialize_Json(UnknownRecord{}), Serialization::JsonTypeError);
}

TEST(ColorTest, NewColorDividesBy255) {
  engine::Color c = UI::NewColor(255, 0, 0, 128);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.0f);
  // 128/255 is about 0.502 and has no exact float, hence the tolerant comparison; 0 and 255 map
  // exactly to 0 and 1.
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
}

}  // namespace
