// The desktop stand-in for the device's local notifications: the schedule lives in a JSON file
// of the data folder; due notifications go to the desktop's notification service (libnotify over
// the session bus) or, without one, to the engine log.
#include "engine/notifications.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "runtime/core/shared_library.h"
#include "runtime/sdk/notification_stand_in.h"

namespace rt::notifications {

namespace {

constexpr const char* kFileName = "notifications.json";
constexpr size_t kDeliveredKept = 32;
constexpr size_t kMostScheduled = 1000;  // a runaway caller must not grow the file for ever

// The in-memory schedule, which is the working copy once loaded is true; the file is then only
// written. waiting stays in the order of scheduling, not of firing, and delivered has its oldest
// entry in front. Ids start at 1 because FromJson rejects zero and below.
struct Schedule {
  bool loaded = false;
  int nextId = 1;
  std::vector<engine::NotificationChannel> channels;
  std::vector<engine::LocalNotification> waiting;
  std::deque<engine::LocalNotification> delivered;
};

Schedule& schedule() {
  static Schedule s;
  return s;
}

std::string FilePath() { return engine::Paths::persistentDataPath() + "/" + kFileName; }

// A filled via marks a notification as delivered, so a waiting one is written without the two
// delivery fields.
engine::Json ToJson(const engine::LocalNotification& n) {
  engine::Json j = {{"id", n.id},
                    {"channel", n.channel},
                    {"title", n.title},
                    {"text", n.text},
                    {"fire_at", n.fireAt}};
  if (!n.via.empty()) {
    j["delivered_at"] = n.deliveredAt;
    j["via"] = n.via;
  }
  return j;
}

// A missing key or a value of another type reads as empty, so a damaged file cannot throw here.
// Whole does the same with 0, also for a number with a fraction.
std::string Text(const engine::Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int64_t Whole(const engine::Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// Only a bad id rejects an entry, because cancelling and numbering depend on it; other damaged
// fields fall back to empty or 0.
std::optional<engine::LocalNotification> FromJson(const engine::Json& j) {
  if (!j.is_object()) return std::nullopt;
  engine::LocalNotification n;
  int64_t id = Whole(j, "id");
  // Checked while still 64 bits wide, since the cast to int below could turn a huge id into a
  // different valid one.
  if (id <= 0 || id > std::numeric_limits<int>::max()) return std::nullopt;
  n.id = static_cast<int>(id);
  n.channel = Text(j, "channel");
  n.title = Text(j, "title");
  n.text = Text(j, "text");
  n.fireAt = Whole(j, "fire_at");
  n.deliveredAt = Whole(j, "delivered_at");
  n.via = Text(j, "via");
  return n;
}

// Writes the whole schedule each time, not just the change. A failure is logged here, so callers
// need only decide whether to undo.
bool Save() {
  const Schedule& s = schedule();
  engine::Json channels = engine::Json::array(), waiting = engine::Json::array(),
               delivered = engine::Json::array();
  for (const auto& c : s.channels)
    channels.push_back({{"id", c.id},
                        {"name", c.name},
                        {"importance", c.importance},
                        {"description", c.description}});
  for (const auto& n : s.waiting) waiting.push_back(ToJson(n));
  for (const auto& n : s.delivered) delivered.push_back(ToJson(n));
  engine::Json file = {{"next_id", s.nextId},
                       {"channels", channels},
                       {"scheduled", waiting},
                       {"delivered", delivered}};
  // Written now, so a schedule that cannot be saved is known at once; flushed by the save worker.
  if (engine::files::WriteAtomicSoon(FilePath(), file.dump(1))) return true;
  engine::Log::Error("[notifications] the schedule could not be saved; check " + FilePath());
  return false;
}

// For changes the caller must know failed: undone in memory, and an error for the caller.
void SaveOrUndo(const std::function<void()>& undo) {
  // The undo runs before the throw, so a caller that catches the error finds memory as it was
  // before the change.
  if (Save()) return;
  undo();
  throw engine::NotificationError("the notification schedule could not be saved");
}

// Reads the schedule once per engine; a damaged file is logged and read as far as it is sound.
Schedule& Loaded() {
  Schedule& s = schedule();
  if (s.loaded) return s;
  // Set before reading, so a missing or damaged file is tried once and later calls keep what is in
  // memory.
  s.loaded = true;
  auto bytes = engine::files::ReadAll(FilePath());
  if (!bytes) return s;
  // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
  // object and so takes the branch below.
  engine::Json file = engine::Json::parse(*bytes, nullptr, false);
  if (!file.is_object()) {
    engine::Log::Error("[notifications] " + FilePath() + " is not a JSON object; starting empty");
    return s;
  }
  int64_t next = Whole(file, "next_id");
  int highest = 0;
  if (auto it = file.find("channels"); it != file.end() && it->is_array())
    for (const auto& c : *it)
      if (c.is_object() && !Text(c, "id").empty())
        s.channels.push_back({Text(c, "id"), Text(c, "name"),
                              static_cast<int>(Whole(c, "importance")), Text(c, "description")});
  // Both lists hold entries of the same shape; the first letter of the key picks the target
  // further down.
  for (const char* list : {"scheduled", "delivered"}) {
    auto it = file.find(list);
    if (it == file.end() || !it->is_array()) continue;
    for (const auto& j : *it) {
      auto n = FromJson(j);
      if (!n) {
        engine::Log::Warning(std::string("[notifications] skipped a damaged entry of ") + list);
        continue;
      }
      // Delivered ids count too, so a new notification does not reuse the id of one still in the
      // history.
      highest = std::max(highest, n->id);
      if (list[0] == 's')
        s.waiting.push_back(*n);
      else
        s.delivered.push_back(*n);
    }
  }
  while (s.delivered.size() > kDeliveredKept) s.delivered.pop_front();
  // The stored counter is not taken on faith: with next_id 3 and a highest id of 7, the next id is
  // 8. A missing next_id reads as 0, which gives 1 for an empty schedule.
  s.nextId =
      static_cast<int>(std::clamp<int64_t>(next, highest + 1, std::numeric_limits<int>::max()));
  return s;
}

// A session bus to talk to: its address is given, or the usual socket of this user exists.
bool SessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  // This shows that a socket exists, not that anything answers; a failed show still ends in the
  // log.
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// libnotify (and the GLib calls it needs), opened with the first notification shown.
struct NotifyApi {
  // The pointer types are taken from the library's header, while the addresses are looked up at
  // run time by Notify.
  decltype(&::notify_is_initted) is_initted = nullptr;
  decltype(&::notify_init) init = nullptr;
  decltype(&::notify_notification_new) notification_new = nullptr;
  decltype(&::notify_notification_show) notification_show = nullptr;
  decltype(&::g_error_free) error_free = nullptr;
  decltype(&::g_object_unref) object_unref = nullptr;
  bool ok = false;
};

// The result is cached for the life of the process, so a missing library or symbol is not looked
// for again. The library object is static as well, because the pointers are valid only while it
// stays loaded.
const NotifyApi& Notify() {
  static const NotifyApi api = [] {
    static rt::SharedLibrary lib("libnotify.so.4");
    NotifyApi a;
    a.ok = lib.Bind(a.is_initted, "notify_is_initted") && lib.Bind(a.init, "notify_init") &&
           lib.Bind(a.notification_new, "notify_notification_new") &&
           lib.Bind(a.notification_show, "notify_notification_show") &&
           lib.Bind(a.error_free, "g_error_free") && lib.Bind(a.object_unref, "g_object_unref");
    return a;
  }();
  return api;
}

// Shows it on the desktop; false when there is no notification service to take it.
bool ShowOnDesktop(const engine::LocalNotification& n) {
  if (!SessionBusPresent()) return false;
  const NotifyApi& notify = Notify();
  if (!notify.ok) return false;
  // The library is initialised once per process; later notifications find it ready and skip init.
  if (!notify.is_initted() && !notify.init("Tessaro")) return false;
  NotifyNotification* shown =
      notify.notification_new(n.title.c_str(), n.text.empty() ? nullptr : n.text.c_str(), nullptr);
  GError* error = nullptr;
  bool ok = notify.notification_show(shown, &error);
  // GLib hands over ownership of the error, so it is freed once its message has been logged.
  if (error) {
    engine::Log::Warning(std::string("[notifications] the desktop refused it: ") + error->message);
    notify.error_free(error);
  }
  // Drops our own reference whether or not the show succeeded.
  notify.object_unref(shown);
  return ok;
}

// Records the notification whichever way it went out. Saving is left to Tick, which writes once
// for a whole batch.
void Deliver(engine::LocalNotification n) {
  n.deliveredAt = engine::Notifications::Now();
  if (ShowOnDesktop(n)) {
    n.via = "desktop";
  } else {
    n.via = "log";
    engine::Log::Info("[notifications] " + n.title + (n.text.empty() ? "" : ": " + n.text));
  }
  Schedule& s = schedule();
  s.delivered.push_back(std::move(n));
  while (s.delivered.size() > kDeliveredKept) s.delivered.pop_front();
}

}  // namespace

// Clears memory only. The file stays, and the next Loaded call reads it again.
void Reset() { schedule() = Schedule{}; }

void Tick() {
  Schedule& s = Loaded();
  if (s.waiting.empty()) return;
  int64_t now = engine::Notifications::Now();
  // Moves the due ones to the back and keeps the order of the rest. At now = 1000, fire times 900,
  // 1500, 1000 become 1500 | 900, 1000: a time equal to now is due.
  auto due = std::stable_partition(s.waiting.begin(), s.waiting.end(),
                                   [now](const auto& n) { return n.fireAt > now; });
  if (due == s.waiting.end()) return;
  // Taken out of waiting before delivery, so an entry is never in both lists when the file is
  // saved.
  std::vector<engine::LocalNotification> fired(due, s.waiting.end());
  s.waiting.erase(due, s.waiting.end());
  // After a long pause several may be due together; they go out by fire time, not in the order
  // they were scheduled.
  std::sort(fired.begin(), fired.end(),
            [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
  for (auto& n : fired) Deliver(std::move(n));
  // The result is ignored because a notification already shown cannot be taken back.
  Save();
}

// Goes through the public getters, so it loads the schedule if need be and lists waiting entries
// by fire time.
engine::Json DriverQuery(const engine::Json&) {
  engine::Json channels = engine::Json::array(), waiting = engine::Json::array(),
               delivered = engine::Json::array();
  for (const auto& c : engine::Notifications::Channels())
    channels.push_back({{"id", c.id}, {"name", c.name}, {"importance", c.importance}});
  for (const auto& n : engine::Notifications::Scheduled()) waiting.push_back(ToJson(n));
  for (const auto& n : engine::Notifications::Delivered()) delivered.push_back(ToJson(n));
  return {{"now", engine::Notifications::Now()},
          {"channels", channels},
          {"scheduled", waiting},
          {"delivered", delivered}};
}

}  // namespace rt::notifications

namespace engine {

using rt::notifications::Loaded;

// Registering an identical channel again returns without a write, so a game may do it at every
// start. A changed one replaces the old in place.
void Notifications::RegisterChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) throw NotificationError("a notification channel needs an id");
  auto& s = Loaded();
  auto it = std::find_if(s.channels.begin(), s.channels.end(),
                         [&](const auto& c) { return c.id == channel.id; });
  if (it != s.channels.end() && it->name == channel.name && it->importance == channel.importance &&
      it->description == channel.description)
    return;
  // A full copy, as the change may be either an overwrite or an append; restoring it undoes both.
  auto before = s.channels;
  if (it != s.channels.end())
    *it = channel;
  else
    s.channels.push_back(channel);
  rt::notifications::SaveOrUndo([&] { s.channels = before; });
}

std::vector<NotificationChannel> Notifications::Channels() { return Loaded().channels; }

// All checks come before the first change, so a refused request uses up no id. A fireAt already
// past is accepted and falls due at the next Tick.
int Notifications::Schedule(const std::string& channel, const std::string& title,
                            const std::string& text, int64_t fireAt) {
  auto& s = Loaded();
  if (std::none_of(s.channels.begin(), s.channels.end(),
                   [&](const auto& c) { return c.id == channel; }))
    throw NotificationError("no notification channel \"" + channel + "\"");
  if (s.waiting.size() >= rt::notifications::kMostScheduled)
    throw NotificationError("too many notifications are waiting");
  // The largest int is never handed out, which keeps the increment below from overflowing.
  if (s.nextId == std::numeric_limits<int>::max())
    throw NotificationError("no notification ids left");
  LocalNotification n;
  n.id = s.nextId++;
  n.channel = channel;
  n.title = title;
  n.text = text;
  n.fireAt = fireAt;
  s.waiting.push_back(n);
  // Undoes exactly the two steps above: the new entry is still the last one, and an id counter
  // that went from 5 to 6 returns to 5.
  rt::notifications::SaveOrUndo([&] {
    s.waiting.pop_back();
    --s.nextId;
  });
  return n.id;
}

bool Notifications::IsScheduled(int id) {
  const auto& w = Loaded().waiting;
  return std::any_of(w.begin(), w.end(), [id](const auto& n) { return n.id == id; });
}

// An unknown or already delivered id changes nothing and writes nothing. A failed save is logged
// but not thrown, and the entry stays cancelled in memory.
void Notifications::Cancel(int id) {
  auto& w = Loaded().waiting;
  if (std::erase_if(w, [id](const auto& n) { return n.id == id; }) > 0) rt::notifications::Save();
}

// Sorts a copy, so waiting keeps its own order; equal fire times stay in the order of scheduling.
std::vector<LocalNotification> Notifications::Scheduled() {
  auto out = Loaded().waiting;
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
  return out;
}

std::vector<LocalNotification> Notifications::Delivered() {
  const auto& d = Loaded().delivered;
  return {d.begin(), d.end()};
}

// Milliseconds of wall-clock time since the Unix epoch, the unit of fireAt. Stored times must
// still mean the same after a restart, which a steady clock would not promise.
int64_t Notifications::Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
