// Canvas costs per frame: layout and draw-list building for 500 UI elements (100 of them labels)
// when nothing changed and after the root size changed, and one pointer hit test.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine/ui_widgets.h"
#include "runtime/canvas/canvas_system.h"
#include "runtime/core/engine.h"

namespace {

using engine::Node;

// 20 rows, each a row image with 5 labels and 19 icons laid out by a horizontal group.
class Scene {
 public:
  // Builds 20 rows of one image and 24 items, so 20 * (1 + 24) = 500 elements, of which 20 * 5 =
  // 100 are labels.
  Scene() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "canvas-bench-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
    rt::EngineOptions o;
    o.dataDir = dir_;
    engine_ = std::make_unique<rt::Engine>(o);
    Node* root = Node::Create("Canvas");
    root->AddBehaviour<engine::Canvas>();
    root->AddBehaviour<engine::CanvasScaler>();
    int elements = 0;
    for (int r = 0; r < 20; ++r) {
      // The anchors span the parent's top edge, so the width is the parent's less 40 and the
      // height is 100. Rows are 110 apart, which leaves a gap of 10: row 0 sits at -60 and row 19
      // at -2150.
      Node* row = Make("Row", root, {0, 1}, {1, 1}, {0, -60.0f - r * 110}, {-40, 100});
      row->AddBehaviour<engine::UiImage>()->SetColor(engine::Color(0.9f, 0.9f, 1));
      auto* h = row->AddBehaviour<engine::HorizontalLayoutGroup>();
      h->SetSpacing(4);
      h->SetChildForceExpand(false, false);
      ++elements;
      for (int i = 0; i < 24; ++i) {
        Node* n = Make("Item", row, {}, {}, {}, {i < 5 ? 120.0f : 30.0f, 80});
        if (i < 5) {
          auto* t = n->AddBehaviour<engine::Text>();
          // The numbers run from 0 to 99, so no two labels share a text: row 2, item 3 shows 13.
          // Items 1 and 3 of a row take the Chinese form, the other three the Latin one, so text
          // in both scripts is laid out.
          t->SetText(i % 2 ? "第" + std::to_string(r * 5 + i) + "关"
                           : "Level " + std::to_string(r * 5 + i));
          t->SetFontSize(32);
        } else {
          n->AddBehaviour<engine::UiImage>();
          // One button a row, 20 in the scene.
          if (i == 6) n->AddBehaviour<engine::Button>();
        }
        ++elements;
      }
    }
    elements_ = elements;
    // The first layout and draw list are made here, outside the timed loops, so the benchmarks
    // start from a scene that has been built once.
    rt::CanvasSystem::Get().Refresh(540, 1170);
    rt::CanvasSystem::Get().DrawList(540, 1170);
  }
  ~Scene() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int elements() const { return elements_; }

 private:
  // Makes a child node and sets the anchors first, then the position and size that are relative to
  // them.
  static Node* Make(const char* name, Node* parent, engine::Vec2 amin, engine::Vec2 amax,
                    engine::Vec2 pos, engine::Vec2 size) {
    Node* n = Node::Create(name, parent);
    auto& r = n->EnsureRect();
    r.SetAnchors(amin, amax);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
    return n;
  }
  std::string dir_;
  std::unique_ptr<rt::Engine> engine_;
  int elements_ = 0;
};

void BM_LayoutAndDrawListUnchanged(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // The same size as in the constructor and nothing touched in between, so this times finding
    // out that there is no work to do.
    rt::CanvasSystem::Get().Refresh(540, 1170);
    benchmark::DoNotOptimize(rt::CanvasSystem::Get().DrawList(540, 1170).version);
  }
  state.counters["elements"] = scene.elements();
}
BENCHMARK(BM_LayoutAndDrawListUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndDrawListAfterRootResize(benchmark::State& state) {
  Scene scene;
  // Toggled before use, so the widths run 541, 540, 541 and so on. The constructor laid out at
  // 540, so the first iteration is a real change too.
  int flip = 0;
  for (auto _ : state) {
    // Two sizes that round to the same glyph pixel sizes, as a window drag would give.
    int w = 540 + (flip ^= 1);
    rt::CanvasSystem::Get().Refresh(w, 1170);
    benchmark::DoNotOptimize(rt::CanvasSystem::Get().DrawList(w, 1170).vertices.size());
  }
  state.counters["elements"] = scene.elements();
}
BENCHMARK(BM_LayoutAndDrawListAfterRootResize)->Unit(benchmark::kMicrosecond);

void BM_HitTestOnePointer(benchmark::State& state) {
  Scene scene;
  float y = 10;
  for (auto _ : state) {
    // Walks down the middle of the 540-wide screen in steps of 37: 47, 84 and on to 1194, then
    // back to 10. The points fall on rows, gaps and, at the end, just below the screen, so the
    // figure is an average over different hits and misses.
    y = y > 1160 ? 10 : y + 37;
    benchmark::DoNotOptimize(rt::CanvasSystem::Get().Raycast({270, y}));
  }
}
BENCHMARK(BM_HitTestOnePointer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
