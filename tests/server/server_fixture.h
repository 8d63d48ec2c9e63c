#pragma once
// What the server's tests share: the built server started as a process on a free loopback
// port (ready once it prints its "listening on" line, waited for with a bound, never a
// sleep), a PostgreSQL of the test's own in a temporary folder, and JSON over HTTP.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "temp_postgres.h"

namespace sc::testing {

namespace fs = std::filesystem;

// A fresh folder named after the test, removed afterwards.
inline fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / ("snake-server-" + std::string(info->test_suite_name()) + "-" +
                                              info->name() + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The server binary, started with `args`; its stderr goes to `log`.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> words = {SERVER_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err);
    out_ = out[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The port of the "listening on HOST:PORT" line, read within `bound`; 0 when the server
  // said nothing of the kind by then (or exited).
  int WaitForPort(std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto nl = seen.find('\n'); nl != std::string::npos) {
        const std::string line = seen.substr(0, nl);
        const auto colon = line.rfind(':');
        if (line.starts_with("listening on ") && colon != std::string::npos) return std::stoi(line.substr(colon + 1));
        seen.erase(0, nl + 1);
        continue;
      }
      pollfd p{out_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) continue;
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return 0;
      seen.append(chunk, static_cast<std::size_t>(n));
    }
    return 0;
  }

  // Sends `signal` and waits for the exit; the raw wait status.
  int Signal(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// An answer over HTTP: status, JSON body (null when not JSON) and headers.
struct Answer {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
  std::string header(const std::string& key) const {
    const auto it = headers.find(key);
    return it == headers.end() ? std::string() : it->second;
  }
};

inline Answer ToAnswer(const httplib::Result& r) {
  Answer a;
  if (!r) return a;
  a.status = r->status;
  a.headers = r->headers;
  a.body = nlohmann::json::parse(r->body, nullptr, false);
  return a;
}

class Http {
 public:
  explicit Http(int port) : client_("127.0.0.1", port) {
    client_.set_connection_timeout(10);
    client_.set_read_timeout(120);
  }
  Answer Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
    return ToAnswer(client_.Post(path.c_str(), headers, body, "application/json"));
  }
  Answer Get(const std::string& path, const httplib::Headers& headers = {}) {
    return ToAnswer(client_.Get(path.c_str(), headers));
  }
  Answer Submit(const std::string& install, const std::string& name, const std::string& record) {
    return Post("/v1/games", nlohmann::json{{"install", install}, {"name", name}, {"record", record}}.dump());
  }

 private:
  httplib::Client client_;
};

}  // namespace sc::testing
