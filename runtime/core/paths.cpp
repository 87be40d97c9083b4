#include "engine/paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "runtime/core/paths_state.h"
#include "runtime/core/save_worker.h"

namespace {
namespace fs = std::filesystem;
}  // namespace

namespace rt {

PathsState& Folders() {
  static PathsState p;
  return p;
}

std::string DefaultPersistentPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/tessaro";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/tessaro";
  return (fs::temp_directory_path() / "tessaro").string();
}

std::string DefaultAssetsPath() {
  if (const char* env = std::getenv("TESSARO_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // A build keeps its data tree beside the binary's folder (build/x/app/tessaro finds
    // build/x/data); an installation under <prefix>/share/tessaro (<prefix>/bin/tessaro).
    fs::path bin = exe.parent_path();
    for (fs::path p :
         {bin / "data", bin.parent_path() / "data", bin.parent_path() / "share/tessaro"})
      if (fs::is_directory(p / "Resources", ec)) return p.string();
  }
#ifdef TESSARO_DATA_DIR
  return TESSARO_DATA_DIR;
#else
  return "data";
#endif
}

}  // namespace rt

namespace engine {

std::string Paths::persistentDataPath() {
  auto& f = rt::Folders();
  if (f.persistent.empty()) f.persistent = rt::DefaultPersistentPath();
  if (!f.persistentMade) {
    std::error_code ec;
    fs::create_directories(f.persistent, ec);
    if (ec)
      Log::Error("Paths: cannot create the data folder " + f.persistent + ": " + ec.message());
    f.persistentMade = true;
  }
  return f.persistent;
}

std::string Paths::assetsPath() {
  auto& f = rt::Folders();
  if (f.assets.empty()) f.assets = rt::DefaultAssetsPath();
  return f.assets;
}
std::string Paths::resourcesPath() { return assetsPath() + "/Resources"; }
std::string Paths::streamingAssetsPath() { return assetsPath() + "/StreamingAssets"; }
std::string Paths::temporaryCachePath() { return persistentDataPath() + "/Caches"; }

namespace files {

namespace {
// Makes a rename in `folder` durable.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporaries "<name>.tmp<pid>" of writes that never finished: their process is gone.
void RemoveStaleTemporaries(const fs::path& target) {
  std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    bool alive = pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
    if (alive) continue;
    std::error_code rm;
    if (it->is_regular_file(rm) && fs::remove(it->path(), rm))
      Log::Warning("removed " + it->path().string() + ", left by a write that did not finish");
  }
}
}  // namespace

namespace {
// A save that cannot be written (a full disk, a read-only folder) is tried again at every change;
// its error is logged once until a write to it works again.
std::mutex failingLock;
std::set<std::string> failing;
void WriteFailed(const std::string& path, int err) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(failingLock);
    first = failing.insert(path).second;
  }
  if (first) Log::Error("cannot write " + path + ": " + std::strerror(err));
}
void WriteWorked(const std::string& path) {
  bool again;
  {
    std::lock_guard<std::mutex> lock(failingLock);
    again = failing.erase(path) > 0;
  }
  if (again) Log::Info("wrote " + path + " again");
}
}  // namespace

namespace {
// True when `path` is a regular file holding exactly `bytes`: writing it again would only cost a
// flush. Anything else (missing, another size, a FIFO, unreadable) is written as usual.
bool AlreadyHolds(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) == bytes.size();
  std::string text;
  if (same) {
    text.resize(bytes.size());
    size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    same = got == text.size() && std::string_view(text) == bytes;
  }
  ::close(fd);
  return same;
}

std::string TemporaryOf(const std::string& path) {
  return path + ".tmp" + std::to_string(::getpid());
}

// The first half of a write: `bytes` in the temporary beside `path`, left open in `fd`. 0, or the
// errno of what failed (the temporary is then gone).
int WriteTemporary(const std::string& path, std::string_view bytes, int& fd) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;  // cannot be replaced
  std::string tmp = TemporaryOf(path);
  fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno ? errno : EIO;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno ? errno : EIO;
      ::close(fd);
      ::unlink(tmp.c_str());
      return err;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// The second half: the open temporary flushed, closed and renamed over `path`, and the rename
// made durable. 0, or the errno of what failed (the temporary is then gone, the file as it was).
int PutInPlace(const std::string& path, int fd) {
  std::string tmp = TemporaryOf(path);
  bool ok = ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return err ? err : EIO;
  }
  SyncFolder(fs::path(path).parent_path());
  return 0;
}

// The whole write, on whichever thread: 0, or the errno of what failed.
int WriteNow(const std::string& path, std::string_view bytes) {
  if (AlreadyHolds(path, bytes)) return 0;
  int fd = -1;
  if (int err = WriteTemporary(path, bytes, fd)) return err;
  return PutInPlace(path, fd);
}

// The save worker: one thread that makes queued saves durable, so the frame that changed a save
// does not wait for the disk. It is made once, with the engine, and waits for work from then on:
// a thread made later could have to wait itself, for as long as another thread takes to load a
// library (libcurl opens on a thread of its own during the first frame).
// Saves of one file land in the order they were queued: the last queued save of a file, when it
// has not begun and its temporary is not written yet, takes the bytes of a later one, and whoever
// reads or writes a file directly first waits for that file's queued saves. How a save went is
// logged on the thread that waits or calls ReportFinishedWrites, never on the worker, so a log sink
// sees only the game's own thread.
class SaveWorker {
 public:
  static SaveWorker& Get() {
    static SaveWorker worker;
    return worker;
  }
  SaveWorker(const SaveWorker&) = delete;
  SaveWorker& operator=(const SaveWorker&) = delete;
  ~SaveWorker() {  // at exit: what is still queued lands before the process goes
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    WaitAll();  // saves that no thread took (none could be made)
  }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    StartThread();
  }

  void Queue(const std::string& path, std::string bytes) {
    std::string key = Key(path);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (it->key != key) continue;
        if (it->fd >= 0) break;  // written already: this one goes after it
        it->bytes = std::move(bytes);
        return;
      }
      queue_.push_back({key, path, std::move(bytes), -1});
      if (StartThread()) {
        cv_.notify_all();
        return;
      }
    }
    WaitFor(path);  // no thread to be had: the save is made here and now
  }

  // Queues the second half of a write whose temporary is written and open in `fd`.
  void QueueWritten(const std::string& path, int fd) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      queue_.push_back({Key(path), path, {}, fd});
      if (StartThread()) {
        cv_.notify_all();
        return;
      }
    }
    WaitFor(path);
  }

  // Waits for the queued saves of `path` (or of every file when empty) and logs how they went.
  void WaitFor(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!busy_ && queue_.empty() && done_.empty()) return;  // the usual case: nothing queued
    std::string key = path.empty() ? std::string() : Key(path);
    if (!running_) RunHere(lock, key);
    cv_.wait(lock, [&] { return !Pending(key); });
    lock.unlock();
    Report();
  }
  void WaitAll() { WaitFor({}); }

  void Report() {
    std::vector<Done> done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done.swap(done_);
    }
    for (const Done& d : done) {
      if (d.err)
        WriteFailed(d.path, d.err);
      else
        WriteWorked(d.path);
    }
  }

  void SetDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    delay_ = delay;
  }

 private:
  struct Job {
    std::string key, path, bytes;
    int fd;  // >= 0: the temporary holds the bytes already and is open here
  };
  struct Done {
    std::string path;
    int err;
  };

  SaveWorker() {
    // The log outlives the worker (statics go in the reverse order of their making): the last
    // saves at exit may still have something to tell.
    (void)Log::enabled();
  }

  // False when no thread could be made.
  bool StartThread() {
    if (running_) return true;
    if (thread_.joinable()) thread_.join();
    try {
      thread_ = std::thread([this] { Run(); });
      running_ = true;
    } catch (const std::system_error&) {
    }
    return running_;
  }

  static std::string Key(const std::string& path) {
    return fs::path(path).lexically_normal().string();
  }

  bool Pending(const std::string& key) const {
    if (key.empty()) return busy_ || !queue_.empty();
    if (busy_ && busyKey_ == key) return true;
    for (const Job& job : queue_)
      if (job.key == key) return true;
    return false;
  }

  // Takes the next job and makes it, with the lock released while the disk works.
  void RunOne(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    busyKey_ = job.key;
    std::chrono::milliseconds delay = delay_;
    lock.unlock();
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    int err = job.fd >= 0 ? PutInPlace(job.path, job.fd) : WriteNow(job.path, job.bytes);
    lock.lock();
    busy_ = false;
    busyKey_.clear();
    done_.push_back({std::move(job.path), err});
    cv_.notify_all();
  }

  // Without a worker thread (none could be started) the waiting thread makes the saves itself.
  void RunHere(std::unique_lock<std::mutex>& lock, const std::string& key) {
    while (Pending(key) && !queue_.empty() && !running_) RunOne(lock);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopped, and nothing is left
      RunOne(lock);
    }
    running_ = false;
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  std::vector<Done> done_;
  std::thread thread_;
  bool running_ = false;
  bool stop_ = false;
  bool busy_ = false;
  std::string busyKey_;
  std::chrono::milliseconds delay_{0};
};
}  // namespace

bool WriteAtomic(const std::string& path, std::string_view bytes) {
  SaveWorker::Get().WaitFor(path);
  int err = WriteNow(path, bytes);
  if (err) {
    WriteFailed(path, err);
    return false;
  }
  WriteWorked(path);
  return true;
}

bool WriteAtomicSoon(const std::string& path, std::string_view bytes) {
  SaveWorker& worker = SaveWorker::Get();
  worker.WaitFor(path);  // one temporary of a file at a time
  if (AlreadyHolds(path, bytes)) {
    WriteWorked(path);
    return true;
  }
  int fd = -1;
  if (int err = WriteTemporary(path, bytes, fd)) {
    WriteFailed(path, err);
    return false;
  }
  worker.QueueWritten(path, fd);
  return true;
}

void WriteAtomicLater(const std::string& path, std::string bytes) {
  SaveWorker::Get().Report();
  SaveWorker::Get().Queue(path, std::move(bytes));
}

void FinishWrites() { SaveWorker::Get().WaitAll(); }

SaveFileText ReadSaveFile(const std::string& path, size_t limit) {
  SaveWorker::Get().WaitFor(path);
  SaveFileText out;
  RemoveStaleTemporaries(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return out;  // also a link to nothing
    out.state = SaveFileState::Unreadable;
    out.error = std::strerror(errno);
    return out;
  }
  auto refuse = [&out](SaveFileState state, std::string why) {
    out.state = state;
    out.error = std::move(why);
    return out;
  };
  if (!S_ISREG(st.st_mode)) return refuse(SaveFileState::Unreadable, "not a regular file");
  // O_NONBLOCK: a FIFO put in its place after the check must not hang the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(SaveFileState::Unreadable, std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(SaveFileState::Unreadable, "not a regular file");
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return refuse(SaveFileState::TooLarge, "larger than " + std::to_string(limit) + " bytes");
  }
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return refuse(SaveFileState::Unreadable, std::strerror(err));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > limit) {  // grew while we read
      ::close(fd);
      return refuse(SaveFileState::TooLarge, "larger than " + std::to_string(limit) + " bytes");
    }
  }
  ::close(fd);
  out.state = SaveFileState::Loaded;
  out.text = std::move(text);
  return out;
}

std::string KeepCorruptCopy(const std::string& path) {
  SaveWorker::Get().WaitFor(path);
  const std::string names[] = {path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"};
  std::string aside = names[2];
  for (const std::string& name : names) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
      aside = name;
      break;
    }
  }
  if (std::rename(path.c_str(), aside.c_str()) != 0) return {};
  SyncFolder(fs::path(path).parent_path());
  return aside;
}

std::optional<std::string> ReadAll(const std::string& path) {
  SaveWorker::Get().WaitFor(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  SaveWorker::Get().WaitFor(path);
  std::error_code ec;
  return fs::exists(path, ec);
}

SaveObject LoadSaveObject(const std::string& path) {
  SaveObject out;
  SaveFileText file = ReadSaveFile(path);
  if (file.state == SaveFileState::Missing) return out;
  std::string why = file.error;
  if (file.state == SaveFileState::Loaded) {
    Json parsed = Json::parse(file.text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
      out.state = SaveObjectState::Loaded;
      out.root = std::move(parsed);
      return out;
    }
    why = "not a JSON object";
  }
  if (file.state == SaveFileState::Unreadable) {
    out.state = SaveObjectState::Held;
    Log::Error("save file " + path + " cannot be read (" + why +
               "); it is left as it is and the game runs on the defaults without saving over it");
    return out;
  }
  std::string aside = KeepCorruptCopy(path);
  if (aside.empty()) {
    out.state = SaveObjectState::Held;
    Log::Error("save file " + path + " is damaged (" + why + ") and could not be moved aside (" +
               std::strerror(errno) +
               "); it is left as it is and the game runs on the defaults without saving over it");
    return out;
  }
  out.state = SaveObjectState::SetAside;
  Log::Error("save file " + path + " is damaged (" + why + "); kept it as " + aside +
             " and started from the defaults");
  return out;
}

}  // namespace files
}  // namespace engine

namespace rt {
void StartSaveWorker() { engine::files::SaveWorker::Get().Start(); }
void ReportFinishedWrites() { engine::files::SaveWorker::Get().Report(); }
void SetSaveWorkerDelay(std::chrono::milliseconds delay) {
  engine::files::SaveWorker::Get().SetDelay(delay);
}
}  // namespace rt
