#include "server/child_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sc::server {

namespace {

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcessVerifier::ChildProcessVerifier(std::vector<std::string> command, std::chrono::milliseconds wallLimit)
    : command_(std::move(command)), wallLimit_(wallLimit) {
  if (command_.empty()) throw std::invalid_argument("no verifier command");
  // A child that dies mid-write must fail the write, not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  Start();
}

ChildProcessVerifier::~ChildProcessVerifier() { Stop(); }

void ChildProcessVerifier::Start() {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  // Everything the child needs is made before the fork: after it, in a process that has
  // other threads, only async-signal-safe calls are allowed.
  std::vector<char*> argv;
  for (std::string& word : command_) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the server died before the line above
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  pid_ = pid;
  toChild_ = in[1];
  fromChild_ = out[0];
  buffered_.clear();
}

void ChildProcessVerifier::Stop() {
  CloseFd(toChild_);
  CloseFd(fromChild_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

bool ChildProcessVerifier::WriteAll(const std::string& bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{toChild_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
    const ssize_t n = ::write(toChild_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string ChildProcessVerifier::ReadLine(Clock::time_point deadline, bool& timedOut) {
  timedOut = false;
  for (;;) {
    if (const std::size_t nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    pollfd p{fromChild_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timedOut = true;
      return {};
    }
    if (ready < 0) return {};
    char chunk[4096];
    const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};  // the child has gone
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

Verdict ChildProcessVerifier::Verify(const std::string& record) {
  if (pid_ < 0) Start();
  const Clock::time_point deadline = Clock::now() + wallLimit_;
  bool timedOut = false;
  std::string line;
  if (WriteAll(std::to_string(record.size()) + "\n" + record, deadline)) line = ReadLine(deadline, timedOut);
  if (!line.empty()) return ParseVerdictLine(line);
  // No answer: the child is replaced, and the record refused.
  Stop();
  return {.reason = timedOut || Clock::now() >= deadline ? "the replay ran past its time limit"
                                                         : "the replay stopped before it ended"};
}

std::string VerdictLine(const Verdict& v) {
  const nlohmann::json j = {
      {"accepted", v.accepted}, {"reason", v.reason}, {"score", v.score}, {"length", v.length}, {"frames", v.frames}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Verdict ParseVerdictLine(const std::string& line) {
  try {
    const nlohmann::json j = nlohmann::json::parse(line);
    return {.accepted = j.at("accepted").get<bool>(),
            .reason = j.at("reason").get<std::string>(),
            .score = j.at("score").get<std::int64_t>(),
            .length = j.at("length").get<int>(),
            .frames = j.at("frames").get<long long>()};
  } catch (const nlohmann::json::exception&) {
    return {.reason = "the replay gave no verdict"};
  }
}

int ServeVerifyRequests(std::FILE* in, std::FILE* out, const std::function<Verdict(const std::string&)>& verify,
                        std::size_t maxRecordBytes) {
  for (;;) {
    std::size_t size = 0;
    int c = 0;
    bool digits = false;
    while ((c = std::fgetc(in)) != EOF && c >= '0' && c <= '9') {
      digits = true;
      size = size * 10 + static_cast<std::size_t>(c - '0');
      if (size > maxRecordBytes) return 2;
    }
    if (c == EOF && !digits) return 0;  // the server closed the pipe
    if (c != '\n' || !digits) return 2;
    std::string record(size, '\0');
    if (size > 0 && std::fread(record.data(), 1, size, in) != size) return 2;
    Verdict verdict;
    try {
      verdict = verify(record);
    } catch (const std::exception& e) {
      verdict = {.reason = std::string("the replay failed: ") + e.what()};
    }
    const std::string line = VerdictLine(verdict) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) return 1;
  }
}

}  // namespace sc::server
