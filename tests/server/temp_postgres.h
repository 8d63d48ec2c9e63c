#pragma once
// A PostgreSQL cluster of the caller's own, for the server's tests and benchmarks: Debian's
// server programs run in a temporary folder, on a unix socket there and no TCP port.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sc::testing {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command; its exit status (-1 when it did not exit).
inline int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A PostgreSQL cluster of its own, on a unix socket in a temporary folder, stopped and
// removed at the end. PostgreSQL refuses to run as root: as root, its programs are run as
// the postgres user Debian's package makes.
class TempPostgres {
 public:
  // `durable`: with fsync, as a real server runs (the benchmarks); without, for tests.
  explicit TempPostgres(bool durable = false)
      : dir_(fs::temp_directory_path() / ("snake-pg-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string bin = BinDir();
    if (bin.empty()) {
      problem_ = "no PostgreSQL server programs (Debian's postgresql package) were found";
      return;
    }
    const std::string as = ::getuid() == 0 ? "runuser -u postgres -- " : "";
    if (::getuid() == 0 && Shell("chown postgres " + dir_.string()) != 0) {
      problem_ = "cannot give the folder to the postgres user";
      return;
    }
    // The server's own log is written by the postgres user: a file apart from the ones
    // this process makes.
    const std::string data = (dir_ / "data").string(), log = (dir_ / "commands.log").string(),
                      serverLog = (dir_ / "server.log").string();
    if (Shell(as + bin + "/initdb -D " + data + " -A trust -U postgres --no-sync >" + log + " 2>&1") != 0) {
      problem_ = "initdb failed: " + Slurp(log);
      return;
    }
    // No TCP port: only the socket in the folder, so parallel tests never meet.
    if (Shell(as + bin + "/pg_ctl -D " + data + " -w -t 60 -l " + serverLog + " -o \"-k " + dir_.string() +
              " -c listen_addresses='' -c fsync=" + (durable ? "on" : "off") + " -c max_connections=200\" start >>" +
              log + " 2>&1") != 0) {
      problem_ = "pg_ctl start failed: " + Slurp(log) + Slurp(serverLog);
      return;
    }
    started_ = true;
    uri_ = "postgresql://postgres@/postgres?host=" + dir_.string();
  }
  ~TempPostgres() {
    if (started_) {
      const std::string as = ::getuid() == 0 ? "runuser -u postgres -- " : "";
      Shell(as + BinDir() + "/pg_ctl -D " + (dir_ / "data").string() + " -m immediate stop >/dev/null 2>&1");
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  TempPostgres(const TempPostgres&) = delete;
  TempPostgres& operator=(const TempPostgres&) = delete;

  bool ok() const { return started_; }
  const std::string& problem() const { return problem_; }
  const std::string& uri() const { return uri_; }

 private:
  static std::string BinDir() {
    for (const char* v : {"17", "16", "15", "14", "13"}) {
      const std::string dir = std::string("/usr/lib/postgresql/") + v + "/bin";
      if (fs::exists(dir + "/initdb")) return dir;
    }
    return {};
  }
  fs::path dir_;
  std::string uri_, problem_;
  bool started_ = false;
};

}  // namespace sc::testing
