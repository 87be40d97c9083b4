/*
 * Traces how a scene delivers commands: chain observers in the order their points were declared,
 * then plain observers in creation order, then the command's own Excute. Observers and commands
 * append to one shared trace, so a single expected list checks order, repetition and absence
 * together, while a recording log catches the chain errors. A sent command is delivered at once,
 * and posted ones wait in a queue that the next SendCmd or DispatchCmd empties. Chain points have
 * to be declared before the observers that name them are created.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/base_scene.h"
#include "recording_log.h"

namespace {

using Norvane::BaseScene;
using Norvane::ICommand;
using Norvane::SceneObject;

using Trace = std::vector<std::string>;

// Excute writes its trace line before running the extra action, so the line is there even if the
// action throws, and it precedes whatever a nested send records. The trace belongs to the fixture.
struct Cmd : ICommand {
  Cmd(Trace* t, std::string cmdName, std::function<void()> alsoRun = {})
      : trace(t), name(std::move(cmdName)), also(std::move(alsoRun)) {}
  void Excute() override {
    trace->push_back("exec " + name);
    if (also) also();
  }
  Trace* trace;
  std::string name;
  std::function<void()> also;
};

struct Recorder {
  Recorder(Trace* t, std::string who) : trace(t), name(std::move(who)) {}
  // The unchecked cast holds because these tests send only Cmd objects. Sending another ICommand
  // to a Recorder would be undefined behaviour.
  void Record(ICommand& cmd) {
    trace->push_back(name + " sees " + static_cast<Cmd&>(cmd).name);
    if (onNotify) onNotify();
  }
  Trace* trace;
  std::string name;
  std::function<void()> onNotify;
};

// A plain observer.
struct Watcher : SceneObject, Norvane::INotify, Recorder {
  using Recorder::Recorder;
  void OnNotify(ICommand& cmd) override { Record(cmd); }
};

// An observer on a chain point.
struct Link : SceneObject, Norvane::IChainNotify, Recorder {
  Link(Trace* t, std::string who, std::string chainPoint)
      : Recorder(t, std::move(who)), point(std::move(chainPoint)) {}
  void OnNotify(ICommand& cmd) override { Record(cmd); }
  std::string ChainPoint() const override { return point; }
  std::string point;
};

class Commands : public ::testing::Test {
 protected:
  std::shared_ptr<BaseScene> scene = std::make_shared<BaseScene>();
  Trace trace;
  fwtest::LogScope log;

  // Creates the observer inside the fixture's scene with the shared trace as its first argument.
  // Creation also joins it to its chain or to the plain observers, so the order of Make calls
  // matters.
  template <class T, class... A>
  std::shared_ptr<T> Make(A&&... a) {
    return SceneObject::CreateIn<T>(*scene, &trace, std::forward<A>(a)...);
  }
};

TEST_F(Commands, ChainsInDeclarationOrderThenPlainObserversThenTheCommand) {
  scene->InitChainPoints({"first", "second"});
  auto plain = Make<Watcher>("plain");
  auto b1 = Make<Link>("b1", "second");
  auto a1 = Make<Link>("a1", "first");
  auto a2 = Make<Link>("a2", "first");
  auto plain2 = Make<Watcher>("plain2");
  // b1 was made before a1, yet its point "second" is declared later, so both links on "first" go
  // ahead of it. Creation order decides only within one point and among plain observers.
  Cmd c(&trace, "C");
  scene->SendCmd(c);
  EXPECT_EQ(trace, (Trace{"a1 sees C", "a2 sees C", "b1 sees C", "plain sees C", "plain2 sees C",
                          "exec C"}));
  EXPECT_TRUE(log->lines.empty());
}

TEST_F(Commands, PostedCommandsRunAfterTheNextSentOne) {
  scene->PostCmd(std::make_shared<Cmd>(&trace, "A"));
  scene->PostCmd(std::make_shared<Cmd>(&trace, "B"));
  EXPECT_TRUE(trace.empty());
  // The sent command overtakes the queue: C runs first, then A and B in the order they were
  // posted.
  Cmd c(&trace, "C");
  scene->SendCmd(c);
  EXPECT_EQ(trace, (Trace{"exec C", "exec A", "exec B"}));
}

TEST_F(Commands, ReentrantSendsAndPostsDuringADispatch) {
  auto watcher = Make<Watcher>("w");
  // Captured by reference in A's action, so it has to outlive the dispatch.
  Cmd nested(&trace, "N");
  // A posts D from its observer's turn, then sends N from its own Excute.
  scene->PostCmd(std::make_shared<Cmd>(&trace, "A", [&] { scene->SendCmd(nested); }));
  scene->PostCmd(std::make_shared<Cmd>(&trace, "B"));
  // The check on the last trace line limits posting to A's turn, so D is queued once. N runs to
  // its end inside A's Excute and so comes before B, while D joins the back of the queue and comes
  // after B.
  watcher->onNotify = [&] {
    if (trace.back() == "w sees A") scene->PostCmd(std::make_shared<Cmd>(&trace, "D"));
  };
  scene->DispatchCmd();
  EXPECT_EQ(trace, (Trace{"w sees A", "exec A", "w sees N", "exec N", "w sees B", "exec B",
                          "w sees D", "exec D"}));
  EXPECT_FALSE(scene->notifyController().IsDispatching());
}

TEST_F(Commands, AFailingCommandLeavesTheChannelUsable) {
  scene->PostCmd(std::make_shared<Cmd>(&trace, "A"));
  scene->PostCmd(std::make_shared<Cmd>(&trace, "Bad", [] { throw std::runtime_error("bad"); }));
  scene->PostCmd(std::make_shared<Cmd>(&trace, "B"));
  EXPECT_THROW(scene->DispatchCmd(), std::runtime_error);
  EXPECT_FALSE(scene->notifyController().IsDispatching());
  // Bad left the queue before it ran, so only B remains. The next dispatch continues with B and
  // doesn't repeat the failing command.
  EXPECT_EQ(scene->notifyController().QueuedCount(), 1u);
  scene->DispatchCmd();
  EXPECT_EQ(trace, (Trace{"exec A", "exec Bad", "exec B"}));
}

TEST_F(Commands, AFailingObserverSkipsTheRestOfThatCommand) {
  auto bad = Make<Watcher>("bad");
  auto after = Make<Watcher>("after");
  bad->onNotify = [] { throw std::runtime_error("observer failed"); };
  Cmd c(&trace, "C");
  // The exception leaves SendCmd straight from the first observer, so neither the second observer
  // nor Excute leaves a line.
  EXPECT_THROW(scene->SendCmd(c), std::runtime_error);
  EXPECT_EQ(trace, (Trace{"bad sees C"}));
}

TEST_F(Commands, ChainPointsThatAreEmptyUndeclaredOrDuplicated) {
  // The repeated name is logged and adds no second chain, hence a count of 1.
  scene->InitChainPoints({"known", "known"});
  EXPECT_EQ(log->Count("Chain point declared twice: known"), 1);
  EXPECT_EQ(scene->notifyController().chains().ChainCount(), 1u);

  auto none = Make<Link>("none", "");
  EXPECT_EQ(log->lines.size(), 1u);  // an empty chain point is no error
  auto lost = Make<Link>("lost", "unknown");
  EXPECT_EQ(log->Count("添加节点错误 : 没有找到Chain挂载点"), 1);
  Cmd c(&trace, "C");
  scene->SendCmd(c);
  // Neither is notified, and the undeclared one did not become a plain observer.
  EXPECT_EQ(trace, (Trace{"exec C"}));
  // Destroying it looks for the chain again, and "unknown" is still undeclared, so a second error
  // is logged. The three lines at the end are the duplicate, the failed add and the failed
  // removal; the empty point adds none.
  lost->Destroy();
  EXPECT_EQ(log->Count("删除节点错误 : 没有找到Chain挂载点"), 1);
  none->Destroy();
  EXPECT_EQ(log->lines.size(), 3u);
}

TEST_F(Commands, AnObserverMadeBeforeItsChainPointStaysOut) {
  // Joining is tried only at creation, so declaring "late" afterwards doesn't bring this link in.
  // That is why the chain holds 1 member at the end, onTime.
  auto early = Make<Link>("early", "late");
  scene->InitChainPoints({"late"});
  auto onTime = Make<Link>("onTime", "late");
  Cmd c(&trace, "C");
  scene->SendCmd(c);
  EXPECT_EQ(trace, (Trace{"onTime sees C", "exec C"}));
  size_t errors = log->lines.size();
  early->Destroy();  // never joined: nothing to remove, nothing to report
  EXPECT_EQ(log->lines.size(), errors);
  EXPECT_EQ(scene->notifyController().chains().Chain("late")->Count(), 1u);
}

TEST_F(Commands, ObserversLeavingDuringTheWalk) {
  scene->InitChainPoints({"p"});
  auto c1 = Make<Link>("c1", "p");
  auto c2 = Make<Link>("c2", "p");
  auto c3 = Make<Link>("c3", "p");
  auto w1 = Make<Watcher>("w1");
  auto w2 = Make<Watcher>("w2");
  auto w3 = Make<Watcher>("w3");
  // The same two cases run on a chain and on the plain observers: one leaves during its own turn,
  // another removes its successor before that one's turn. The local shared pointers keep the
  // objects alive while their callbacks run. On the second send c2 and w2 destroy objects that are
  // already gone, which must change nothing.
  c1->onNotify = [&] { c1->Destroy(); };  // leaves itself
  c2->onNotify = [&] { c3->Destroy(); };  // removes the next one
  w1->onNotify = [&] { w1->Destroy(); };
  w2->onNotify = [&] { w3->Destroy(); };
  Cmd a(&trace, "A");
  scene->SendCmd(a);
  EXPECT_EQ(trace, (Trace{"c1 sees A", "c2 sees A", "w1 sees A", "w2 sees A", "exec A"}));
  trace.clear();
  Cmd b(&trace, "B");
  scene->SendCmd(b);
  EXPECT_EQ(trace, (Trace{"c2 sees B", "w2 sees B", "exec B"}));
}

}  // namespace
