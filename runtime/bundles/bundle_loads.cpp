// Asynchronous bundle loads: a worker thread reads and decompresses, the frame loop completes.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/bundle.h"
#include "engine/log.h"
#include "runtime/bundles/zip_archive.h"
#include "runtime/core/engine.h"
#include "runtime/core/module.h"
#include "runtime/core/world.h"

namespace engine {

// Owns the worker; one per engine (made by the bundles module).
//
// With `waitForAll` (a seeded run: tests, recordings, replays) a frame waits for every load
// queued before it, so a load ends on the same frame whatever the machine's speed, and a run
// plays the same way twice. Otherwise loads end on the first frame after the worker is done.
class BundleLoads {
 public:
  explicit BundleLoads(bool waitForAll) : waitForAll_(waitForAll), worker_([this] { Work(); }) {
    current_ = this;
  }
  ~BundleLoads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    if (current_ == this) current_ = nullptr;
  }
  static BundleLoads* current() { return current_; }

  void Queue(std::shared_ptr<BundleLoadOperation> op) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back({op, {}});
    }
    wake_.notify_one();
  }

  // Main thread: hands finished loads to their operations and callbacks.
  void Complete() {
    std::deque<Job> done;
    {
      std::unique_lock lock(mutex_);
      if (waitForAll_) idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
      done.swap(finished_);
    }
    for (Job& job : done) Finish(*job.op, std::move(job.contents));
  }

  static void Finish(BundleLoadOperation& op, rt::bundles::ArchiveContents contents) {
    if (contents.error.empty()) {
      for (const std::string& name : contents.refused)
        Log::Error("[bundles] " + op.path_ + ": entry '" + name +
                   "' refused (absolute or with \"..\")");
      size_t slash = op.path_.find_last_of('/');
      op.bundle_ = std::make_shared<AssetBundle>(
          slash == std::string::npos ? op.path_ : op.path_.substr(slash + 1),
          std::move(contents.entries));
    } else {
      op.error_ = op.path_ + ": " + contents.error;
    }
    op.done_ = true;
    auto callbacks = std::move(op.callbacks_);
    op.callbacks_.clear();
    for (auto& cb : callbacks) Call(cb, op.bundle_);
  }

  static void Call(const BundleLoadOperation::Callback& cb, const AssetBundlePtr& bundle) {
    try {
      cb(bundle);
    } catch (...) {
      World::ReportException("bundle load callback");
    }
  }

 private:
  struct Job {
    std::shared_ptr<BundleLoadOperation> op;
    rt::bundles::ArchiveContents contents;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      Job job = std::move(waiting_.front());
      waiting_.pop_front();
      busy_ = true;
      std::string path = job.op->path_;  // never changes after queuing
      lock.unlock();
      job.contents = rt::bundles::ReadArchiveFile(path);
      lock.lock();
      finished_.push_back(std::move(job));
      busy_ = false;
      idle_.notify_all();
    }
  }

  static inline BundleLoads* current_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> waiting_;
  std::deque<Job> finished_;
  bool stopping_ = false, busy_ = false;
  const bool waitForAll_;
  std::thread worker_;  // last: starts once the rest is made
};

void BundleLoadOperation::SetCompleted(Callback callback) {
  if (!callback) return;
  if (done_)
    BundleLoads::Call(callback, bundle_);
  else
    callbacks_.push_back(std::move(callback));
}

std::shared_ptr<BundleLoadOperation> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto op = std::make_shared<BundleLoadOperation>();
  op->path_ = path;
  if (BundleLoads* loads = BundleLoads::current()) {
    loads->Queue(op);
  } else {
    // No engine running (tools): load at once.
    BundleLoads::Finish(*op, rt::bundles::ReadArchiveFile(path));
  }
  return op;
}

}  // namespace engine

namespace rt {
namespace {

class BundlesModule final : public Module {
 public:
  explicit BundlesModule(bool seeded) : loads_(seeded) {}
  const char* name() const override { return "bundles"; }
  void LateUpdate() override { loads_.Complete(); }
  void Shutdown() override { loads_.Complete(); }

 private:
  engine::BundleLoads loads_;
};

}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Bundles, 250, [](rt::Engine& engine) {
  return std::make_unique<rt::BundlesModule>(engine.options().seeded);
});
