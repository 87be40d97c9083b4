// rewards/panel_task.h: the task panel: the 14 tasks of the reward ledger with their progress,
// and the claim of a reached task for money coupons.
//
// Rules:
// - The list is a recycling table view over the task ids in display order: reached tasks first
//   (highest id on top), then running tasks in id order, then claimed tasks (highest id last).
// - Redrawn when it opens, after a claim and every 60th frame while open.
// - A claim pays only for a task in state 1 (reached): repeated taps, or taps after a failed
//   save, never pay twice. The reward is drawn from the band of the balance before the claim.
// - The go buttons and the close button close the panel.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_widgets.h"
#include "rewards/hd_json_data.h"
#include "services/table_view.h"
#include "shell/base_panel.h"

namespace Pairo {

// One row of the list: which task it shows and where its buttons lead.
struct TaskRow {
  int id = 0;
  std::string label;
  std::function<void(int id, engine::Node* button)> claim;
  std::function<void()> go;
};

// A task item: child 0 highlight, 2 label, 3 progress bar (its child 1's child 0 the fill, its
// child 2 the percentage), 4 go button, 5 claim button, 6 done mark.
class TaskItemCell : public Lumo::TableViewCell {
 public:
  void SetData(const std::any& _data, int _index) override;
  void ResetStatus() override;
  // Shows the bound task as the ledger has it now.
  void Draw();
  int taskId() const { return row_.id; }

 private:
  void Wire();
  TaskRow row_;
  bool wired_ = false;
};

class Panel_Task : public BasePanel {
 public:
  Panel_Task();
  std::string TypeName() const override { return "Pairo.Panel_Task"; }

  // The reward for one claim at balance `moneyQuan` (before the claim), drawn from its band.
  static int DrawReward(int moneyQuan);
  // Task ids in the order the list shows them.
  static std::vector<int> DisplayOrder(const HD_JsonData& data);

  void __UpdateTaskInfo();
  void __UpdateInfo();
  void __BtnLingQu(int id, engine::Node* btn);
  void __BtnClose();
  void __BackHome();

  Lumo::TableView* view() const { return tableView.get(); }

 protected:
  void _OnInit() override;
  void _AddEvent() override;
  void _RemoveAtAll() override;

 private:
  HD_JsonData* hD_JsonData = nullptr;
  std::array<std::string, HD_JsonData::kTaskCount> m_taskInfo;
  engine::Ref<engine::Button> btnClose;
  engine::Ref<engine::Node> content;
  engine::Ref<engine::Node> moneyPos;
  engine::Ref<engine::Text> txtMoney;
  engine::Ref<Lumo::TableView> tableView;
  std::vector<int> shownOrder;
};

}  // namespace Pairo
