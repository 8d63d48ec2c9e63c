#pragma once
// Replays in a child process: the server starts its own binary in its worker mode once per
// worker and hands it one record at a time over a pipe. A replay that crashes the child,
// or runs past its wall-clock bound, costs that child (it is killed and a new one started)
// and not the server; the child dies with the server (PR_SET_PDEATHSIG).
//
// The pipe's messages: to the child, the record's byte count in decimal, a newline, the
// record's bytes; back, one JSON line {"accepted":..,"reason":..,"score":..,"length":..,
// "frames":..}.
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "server/verdict.h"

namespace sc::server {

class ChildProcessVerifier : public RecordVerifier {
 public:
  // `command`: the program and its arguments; `wallLimit`: how long one replay may take
  // before its child is killed. The child is started here (throws when it cannot be).
  ChildProcessVerifier(std::vector<std::string> command, std::chrono::milliseconds wallLimit);
  ~ChildProcessVerifier() override;
  ChildProcessVerifier(const ChildProcessVerifier&) = delete;
  ChildProcessVerifier& operator=(const ChildProcessVerifier&) = delete;

  Verdict Verify(const std::string& record) override;
  pid_t pid() const { return pid_; }

 private:
  void Start();
  void Stop();  // kills and reaps the child
  // False when the child did not take the bytes by the deadline or has gone.
  bool WriteAll(const std::string& bytes, std::chrono::steady_clock::time_point deadline);
  // The next line from the child; empty (with `timedOut`) when none came by the deadline.
  std::string ReadLine(std::chrono::steady_clock::time_point deadline, bool& timedOut);

  std::vector<std::string> command_;
  std::chrono::milliseconds wallLimit_;
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  std::string buffered_;  // read past the last line
};

// The verdict as the child writes it, and back.
std::string VerdictLine(const Verdict& verdict);
Verdict ParseVerdictLine(const std::string& line);

// The child's side: reads records from `in`, answers each with `verify`'s verdict on `out`,
// until `in` closes. Returns the process's exit code.
int ServeVerifyRequests(std::FILE* in, std::FILE* out, const std::function<Verdict(const std::string&)>& verify,
                        std::size_t maxRecordBytes);

}  // namespace sc::server
