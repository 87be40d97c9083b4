// The scene's memory report: what objects and handlers a scene holds, for leak hunting.
#include <algorithm>
#include <fstream>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/base_scene.h"
#include "framework/format.h"
#include "framework/log.h"
#include "framework/type_name.h"

namespace Norvane {
namespace {

// The report's readers expect GB2312. Its own words are ASCII plus a few fixed characters, and
// class names are ASCII, so a small table covers everything; anything else becomes '?'.
std::string ToGb2312(std::string_view utf8) {
  // Keys are matched as raw bytes, so the literals must compile to UTF-8; the values are two-byte
  // GB2312 codes.
  static const std::pair<std::string_view, std::string_view> table[] = {
      {"统", "\xCD\xB3"}, {"计", "\xBC\xC6"}, {"信", "\xD0\xC5"},
      {"息", "\xCF\xA2"}, {"：", "\xA3\xBA"},
  };
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the sequence length: "：" starts with 0xEF, so three bytes are taken and
    // one two-byte code replaces them. An unmapped character yields a single '?' whatever its
    // length. For a sequence cut off at the end, substr clamps and the loop stops.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::string_view ch = utf8.substr(i, len);
    std::string_view mapped = "?";
    for (const auto& [from, to] : table)
      if (from == ch) mapped = to;
    out += mapped;
    i += len;
  }
  return out;
}

std::string Desc(const SceneObject& obj) {
  return Utility::String::Format("Type:{0}", SimpleTypeName(typeid(obj)));
}

// Classes in order of first appearance, with their counts.
std::vector<std::pair<std::string, int>> Tally(const std::vector<const SceneObject*>& objects) {
  // A vector keeps first-appearance order: classes A, B, A give (A, 2), (B, 1). Lookup is linear
  // in the number of distinct classes.
  std::vector<std::pair<std::string, int>> out;
  for (const SceneObject* obj : objects) {
    std::string name = QualifiedTypeName(typeid(*obj));
    auto it = std::find_if(out.begin(), out.end(), [&](auto& p) { return p.first == name; });
    if (it == out.end())
      out.emplace_back(std::move(name), 1);
    else
      ++it->second;
  }
  return out;
}

class Report {
 public:
  void Line(std::string_view text = {}) {
    bytes_ += ToGb2312(text);
    bytes_ += "\r\n";
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

// Discards the success flag, so a failed write shows only in the log.
void BaseScene::MemoryReport(const std::string& filePath) { WriteMemoryReport(filePath); }

bool BaseScene::WriteMemoryReport(const std::string& filePath) const {
  using Utility::String;
  Report r;
  // Borrowed pointers, gathered while listing and tallied afterwards; the containers keep the
  // objects alive.
  std::vector<const SceneObject*> pendingObjects, updating;

  r.Line("PreContainer:");
  for (size_t i = 0; i < preContainer_.size(); ++i) {
    r.Line(String::Format("[{0}]:{1}", i, Desc(*preContainer_[i])));
    pendingObjects.push_back(preContainer_[i].get());
  }
  r.Line();

  r.Line("UpdateContainer:");
  auto e = updateContainer_.GetEnumerator();
  while (e.MoveNext()) {
    // Slot() is the real array slot, so freed slots leave gaps: members in slots 0 and 2 print as
    // [0] and [2].
    r.Line(String::Format("[{0}]:{1}", e.Slot(), Desc(*e.Current())));
    updating.push_back(e.Current().get());
  }
  r.Line();

  r.Line("PreContainer统计信息：");
  for (const auto& [type, count] : Tally(pendingObjects))
    r.Line(String::Format("Type:{0} Count:{1}", type, count));
  r.Line();
  r.Line("UpdateContainer统计信息：");
  for (const auto& [type, count] : Tally(updating))
    r.Line(String::Format("Type:{0} Count:{1}", type, count));
  r.Line();

  // Fetched once, so the handler listing and the counts below follow the same type order.
  std::vector<std::type_index> eventTypes = loop_.EventTypes();
  r.Line("EventLoop：");
  for (std::type_index type : eventTypes) {
    r.Line("EventType : " + QualifiedTypeName(type.name()));
    const EventLoop::HandlerList& handlers = loop_.Handlers(type);
    for (size_t i = 0; i < handlers.size(); ++i) {
      const EventHandler& h = handlers[i];
      // A handler without a target type prints an empty type instead of dereferencing null.
      std::string target = h.targetType() ? QualifiedTypeName(*h.targetType()) : "";
      r.Line(String::Format("[{0}] ", i) + String::Format("Type:{0} ", target) +
             String::Format("Method:{0}", h.name()));
    }
    r.Line();
  }
  r.Line("EventLoop统计信息：");
  for (std::type_index type : eventTypes)
    r.Line(String::Format("EventType:{0} Count:{1}", QualifiedTypeName(type.name()),
                          loop_.Handlers(type).size()));
  r.Line();

  // Binary mode keeps the "\r\n" from Line intact; text mode on Windows would write "\r\r\n".
  std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
  file << r.bytes();
  file.close();
  // Tested after close, which flushes, so a failed open, write or flush is caught by this one
  // check.
  if (!file) {
    NorvaneFrameworkLog::Error("MemoryReport: cannot write {0}", filePath);
    return false;
  }
  return true;
}

}  // namespace Norvane
