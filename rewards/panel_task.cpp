#include "rewards/panel_task.h"

#include <algorithm>
#include <list>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "rewards/hd_data_manager.h"
#include "rewards/panel_helpers.h"
#include "rewards/reward_fly.h"
#include "shell/game_ui_manager.h"
#include "shell/main_manager.h"

ENGINE_REGISTER_BEHAVIOUR(Pairo::TaskItemCell, "Pairo.TaskItemCell");

namespace Pairo {

namespace {
constexpr int kHighlight = 0, kLabel = 2, kBar = 3, kGo = 4, kClaim = 5, kDone = 6, kIcon = 7;
// Each task's picture, by id: the prop it uses, the clock, the trophy or the red envelope.
constexpr const char* kTaskIcons[HD_JsonData::kTaskCount] = {
    "UI/icon_hint",      "UI/icon_reshuffle", "UI/icon_undo",   "UI/icon_remove",
    "UI/icon_hint",      "UI/icon_reshuffle", "UI/icon_undo",   "UI/icon_remove",
    "UI/icon_clock",     "UI/icon_clock",     "UI/icon_trophy", "UI/icon_trophy",
    "UI/icon_redpacket", "UI/icon_redpacket"};

struct Band {
  int below;     // balances below this use the band
  int from, to;  // reward drawn from `from` (included) to `to` (excluded)
};
// The reward shrinks as the balance nears the cap, so it creeps towards it and never passes.
constexpr Band kBands[] = {{750001, 9000, 11000}, {820001, 4000, 6000}, {870001, 2000, 4000},
                           {920001, 500, 1500},   {950001, 300, 800},   {970001, 100, 200}};
}  // namespace

// --- TaskItemCell ----------------------------------------------------------------------------

void TaskItemCell::SetData(const std::any& _data, int) {
  if (const auto* row = std::any_cast<TaskRow>(&_data)) row_ = *row;
  Wire();
  Draw();
}

void TaskItemCell::ResetStatus() { row_.claim = nullptr; }

void TaskItemCell::Wire() {
  if (wired_) return;
  wired_ = true;
  if (engine::Button* go = ButtonAt(node()->GetChild(kGo)))
    go->onClick.Add([this] {
      if (row_.go) row_.go();
    });
  if (engine::Button* claim = ButtonAt(node()->GetChild(kClaim)))
    claim->onClick.Add([this, btn = engine::Ref<engine::Node>(claim->node())] {
      if (row_.claim) row_.claim(row_.id, btn.get());
    });
}

void TaskItemCell::Draw() {
  engine::Node* item = node();
  HD_DataManager* ledger = HD_DataManager::Instance();
  if (!item || !ledger || row_.id < 0 || row_.id >= HD_JsonData::kTaskCount) return;
  const HD_JsonData& d = ledger->data;
  const int id = row_.id;
  if (engine::Text* text = TextAt(item->GetChild(kLabel))) text->SetText(row_.label);
  if (engine::Node* icon = item->GetChild(kIcon))
    if (auto* image = icon->GetBehaviour<engine::UiImage>()) image->SetSprite(kTaskIcons[id]);

  const double p = double(d.taskSld[id]) / double(HD_DataManager::taskArray[id]);
  if (engine::Node* bar = item->GetChild(kBar)) {
    if (auto* slider = bar->GetBehaviour<engine::Slider>()) slider->SetValue(float(p), false);
    engine::Node* fillArea = bar->GetChild(1);
    ShowChild(fillArea, 0, p != 0);
    if (engine::Node* percent = bar->GetChild(2))
      if (auto* text = percent->GetBehaviour<engine::Text>())
        text->SetText(std::to_string(WholePercent(p)) + "%");
  }
  const int state = d.taskType[id];
  ShowChild(item, kGo, state == kTaskRunning);
  ShowChild(item, kClaim, state == kTaskReached);
  ShowChild(item, kHighlight, state == kTaskReached);
  ShowChild(item, kDone, state == kTaskClaimed);
}

// --- Panel_Task ------------------------------------------------------------------------------

Panel_Task::Panel_Task()
    : m_taskInfo{"使用1次提示",     "使用1次重排",     "使用1次撤销", "使用1次消除",
                 "使用3次提示",     "使用3次重排",     "使用3次撤销", "使用3次消除",
                 "累计在线5分钟",   "累计在线15分钟",  "通关3关",     "通关10关",
                 "累计开启3个红包", "累积开启10个红包"} {
  m_path = "Panel_New/Panel_Task";
}

int Panel_Task::DrawReward(int moneyQuan) {
  for (const Band& b : kBands)
    if (moneyQuan < b.below) return engine::Random::Range(b.from, b.to);
  return 1;
}

std::vector<int> Panel_Task::DisplayOrder(const HD_JsonData& data) {
  // The list as the items would stand after moving, in id order, each reached item to the top
  // and each claimed item to the bottom.
  std::list<int> order;
  for (int id = 0; id < HD_JsonData::kTaskCount; ++id) order.push_back(id);
  for (int id = 0; id < HD_JsonData::kTaskCount; ++id) {
    int state = data.taskType[id];
    if (state != kTaskReached && state != kTaskClaimed) continue;
    order.remove(id);
    if (state == kTaskReached)
      order.push_front(id);
    else
      order.push_back(id);
  }
  return {order.begin(), order.end()};
}

void Panel_Task::_OnInit() {
  hD_JsonData = &HD_DataManager::Instance()->data;
  engine::Node* root = m_myGo.get();
  if (engine::Node* n = root->Find("imgBg/btnClose")) btnClose = n->GetBehaviour<engine::Button>();
  content = root->Find("imgBg/Scroll View/Viewport/Content");
  moneyPos = root->Find("imgBg/moneyPos");
  if (engine::Node* n = root->Find("imgBg/moneyPos/txtMoney"))
    txtMoney = n->GetBehaviour<engine::Text>();
  if (engine::Node* n = root->Find("imgBg/Scroll View"))
    tableView = n->GetBehaviour<Lumo::TableView>();
  shownOrder.clear();
}

void Panel_Task::_AddEvent() {
  if (btnClose) btnClose->onClick.Add([this] { __BtnClose(); });
  __UpdateTaskInfo();
  MainManager::Instance().RegisterUpdate(Callback<>(this, &Panel_Task::__UpdateInfo));
}

void Panel_Task::_RemoveAtAll() {
  MainManager::Instance().UnregisterUpdate(Callback<>(this, &Panel_Task::__UpdateInfo));
}

void Panel_Task::__UpdateInfo() {
  if (engine::Time::frameCount() % 60 == 0) __UpdateTaskInfo();
}

void Panel_Task::__UpdateTaskInfo() {
  if (!hD_JsonData) return;
  if (txtMoney) txtMoney->SetText(std::to_string(hD_JsonData->moneyQuan()));
  if (!tableView) return;
  std::vector<int> order = DisplayOrder(*hD_JsonData);
  const bool first = shownOrder.empty();
  if (order != shownOrder) {
    shownOrder = order;
    std::vector<std::any> rows;
    for (int id : order)
      rows.emplace_back(TaskRow{id, m_taskInfo[id],
                                [this](int i, engine::Node* b) { __BtnLingQu(i, b); },
                                [this] { __BtnClose(); }});
    // Always the same 14 rows: after the first time only their order changes, so the live
    // cells are bound again where they stand and the list keeps its scroll position.
    if (first) {
      tableView->SetData(rows);
      return;
    }
    tableView->baseDatas = std::move(rows);
  }
  tableView->Refresh();
}

void Panel_Task::__BtnLingQu(int id, engine::Node* btn) {
  PlayTouchSound();
  if (!hD_JsonData || id < 0 || id >= HD_JsonData::kTaskCount) return;
  if (hD_JsonData->taskType[id] != kTaskReached) return;  // claimed already, or not reached
  engine::Log::Info("task_完成+" + std::to_string(id));
  hD_JsonData->taskType[id] = kTaskClaimed;
  hD_JsonData->setMoneyQuan(hD_JsonData->moneyQuan() + DrawReward(hD_JsonData->moneyQuan()));
  HD_DataManager& ledger = *HD_DataManager::Instance();
  ledger.SaveByJson();
  ledger.UpdataTaskType();
  __UpdateTaskInfo();
  // The coupons fly from the button to the balance, over the panel; under the panel's level
  // node, so a flight outlives a panel closed meanwhile.
  if (btn && moneyPos && m_myGo)
    HD_FlyCtrl::Spawn(m_myGo->parent(), btn->position(), moneyPos->position());
}

void Panel_Task::__BtnClose() {
  PlayTouchSound();
  __BackHome();
}

void Panel_Task::__BackHome() { UIManager::Instance().HidePanel<Panel_Task>(); }

}  // namespace Pairo
