// Asynchronous bundle loads: a worker thread reads and decompresses, the frame loop completes.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/bundle.h"
#include "engine/log.h"
#include "runtime/bundles/zip_archive.h"
#include "runtime/core/module.h"
#include "runtime/core/world.h"

namespace engine {

// Owns the worker; one per engine (made by the bundles module).
class BundleLoads {
 public:
  BundleLoads() : worker_([this] { Work(); }) { current_ = this; }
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
      std::lock_guard lock(mutex_);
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
      std::string path = job.op->path_;  // never changes after queuing
      lock.unlock();
      job.contents = rt::bundles::ReadArchiveFile(path);
      lock.lock();
      finished_.push_back(std::move(job));
    }
  }

  static inline BundleLoads* current_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> waiting_;
  std::deque<Job> finished_;
  bool stopping_ = false;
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

class BundlesModule final : public Subsystem {
 public:
  const char* name() const override { return "bundles"; }
  void LateUpdate() override { loads_.Complete(); }
  void Shutdown() override { loads_.Complete(); }

 private:
  engine::BundleLoads loads_;
};

}  // namespace
}  // namespace rt

RT_REGISTER_MODULE(Bundles, 250, [](rt::Engine&) { return std::make_unique<rt::BundlesModule>(); });
