#include "tests/tools/devserver/throwaway_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace tessaro::test {

namespace {

std::string FindBinDir() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb")) found.push_back(e.path() / "bin");
  std::sort(found.begin(), found.end());
  if (!found.empty()) return found.back().string();
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
      size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      fs::path dir = p.substr(start, end - start);
      if (fs::exists(dir / "initdb") && fs::exists(dir / "pg_ctl")) return dir.string();
      start = end + 1;
    }
  }
  return "";
}

}  // namespace

int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

namespace {

std::string RandomPassword() {
  std::random_device rd;
  const char* digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 24; ++i) s += digits[rd() % 36];
  return s;
}

}  // namespace

int ThrowawayPostgres::Run(const std::vector<std::string>& argv, const std::string& logFile) {
  // Everything the child needs is made before the fork: it only calls what is safe there.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (dropPrivileges_ &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
      ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ThrowawayPostgres::ThrowawayPostgres() {
  bin_ = FindBinDir();
  if (bin_.empty()) {
    whyNot_ = "PostgreSQL is not installed (no initdb found); scripts/setup installs it";
    return;
  }
  std::string tmpl = (fs::temp_directory_path() / "tessaro-pg-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    whyNot_ = "cannot make a temporary folder";
    return;
  }
  dir_ = tmpl;
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) pw = ::getpwnam("nobody");
    if (!pw) {
      whyNot_ = "running as root and no postgres or nobody user to run PostgreSQL as";
      return;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    dropPrivileges_ = true;
    if (::chown(dir_.c_str(), uid_, gid_) != 0) {
      whyNot_ = "cannot hand the temporary folder to the PostgreSQL user";
      return;
    }
  }
  password_ = RandomPassword();
  std::string pwfile = dir_ + "/pw";
  std::ofstream(pwfile) << password_ << "\n";
  if (dropPrivileges_ && ::chown(pwfile.c_str(), uid_, gid_) != 0) {
    whyNot_ = "cannot hand the password file to the PostgreSQL user";
    return;
  }
  std::string log = dir_ + "/log";
  if (Run({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "tessaro", "--pwfile=" + pwfile,
           "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
          log) != 0) {
    whyNot_ = "initdb failed (see its output in " + log + ")";
    return;
  }
  fs::remove(pwfile);
  fs::create_directories(dir_ + "/sock");
  if (dropPrivileges_ && ::chown((dir_ + "/sock").c_str(), uid_, gid_) != 0) {
    whyNot_ = "cannot hand the socket folder to the PostgreSQL user";
    return;
  }
  // A port found free may be taken before the server binds it; try a few.
  for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
    port_ = FreeLoopbackPort();
    std::string opts = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + dir_ +
                       "/sock -c max_connections=200";
    started_ = Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/server.log", "-w", "-t",
                    "60", "-o", opts, "start"},
                   log) == 0;
  }
  if (!started_) {
    whyNot_ = "pg_ctl could not start the server (see " + dir_ + "/server.log)";
    return;
  }
  url_ = "postgresql://tessaro:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

ThrowawayPostgres::~ThrowawayPostgres() {
  if (started_)
    Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, dir_ + "/log");
  // A server that did not start leaves its folder for a look at the logs only when asked.
  if (!dir_.empty() && (started_ || !std::getenv("TESSARO_KEEP_PG"))) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

std::string ThrowawayPostgres::NewDatabase() {
  if (!ok()) return "";
  std::string name = "t" + std::to_string(++databases_);
  PGconn* c = PQconnectdb(url_.c_str());
  bool made = PQstatus(c) == CONNECTION_OK;
  if (made) {
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  PQfinish(c);
  if (!made) return "";
  return "postgresql://tessaro:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

}  // namespace tessaro::test
