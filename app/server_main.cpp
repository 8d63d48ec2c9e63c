// snake-climb-server: the world leaderboard, which stores a score only once it has replayed
// the game that made it. See docs/server.md.
//
// The same binary is its own replay worker: started with --verify-worker it reads records
// on stdin and writes verdicts on stdout (server/child_verifier.h).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scenes/settings.h"
#include "server/child_verifier.h"
#include "server/fake_verifier.h"
#include "server/game_verifier.h"
#include "server/leaderboard_server.h"
#include "server/submission_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace sc::server;

constexpr int kBadInput = 2;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const char* const kUsage =
    "usage: snake-climb-server [--db FILE|postgresql://...] [--host ADDR] [--port N]\n"
    "  --db FILE|URI        scores.db (SQLite) by default; postgresql://... for PostgreSQL\n"
    "  --host ADDR          address to listen on (127.0.0.1)\n"
    "  --port N             port to listen on (8080; 0 picks a free one)\n"
    "  --workers N          replays at once (the machine's cores)\n"
    "  --queue N            submissions waiting for a replay before 503 (4 per worker)\n"
    "  --max-frames N       longest record replayed, in frames (108000: 30 minutes)\n"
    "  --max-cpu-seconds S  CPU time one replay may take (20)\n"
    "  --max-body BYTES     largest request body (8388608: a record of 30 minutes fits)\n"
    "  --install-rate N     submissions a minute per install id (6, bursts of 20)\n"
    "  --address-rate N     submissions a minute per address (120, bursts of twice that)\n"
    "  --cors-origin ORIGIN the web build's origin, the only one a browser may call from\n"
    "  --replay-in processes|threads   replay in child processes (default) or threads\n"
    "  --assets DIR         the game's assets folder (found as the game finds it)\n"
    "  --fake-verifier      tests only: accept the test records of server/fake_verifier.h\n";

struct Options {
  ServerConfig config;
  std::string db = "scores.db";
  ReplayLimits limits;
  bool threads = false;
  bool fake = false;
  bool verifyWorker = false;
  std::optional<fs::path> assets;
};

long long Number(const std::string& flag, const std::string& text, long long least, long long most) {
  std::size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v < least || v > most)
    throw UsageError(flag + " wants a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                     ", not '" + text + "'");
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  o.config.workers = static_cast<int>(cores);
  bool queueGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(flag + " wants a value");
      return argv[++i];
    };
    if (flag == "--db") {
      o.db = value();
    } else if (flag == "--host") {
      o.config.host = value();
    } else if (flag == "--port") {
      o.config.port = static_cast<int>(Number(flag, value(), 0, 65535));
    } else if (flag == "--workers") {
      o.config.workers = static_cast<int>(Number(flag, value(), 1, 1024));
    } else if (flag == "--queue") {
      o.config.queueCapacity = static_cast<std::size_t>(Number(flag, value(), 0, 100000));
      queueGiven = true;
    } else if (flag == "--max-frames") {
      o.limits.maxFrames = Number(flag, value(), 1, 10'000'000);
    } else if (flag == "--max-cpu-seconds") {
      o.limits.maxCpuSeconds = static_cast<double>(Number(flag, value(), 1, 3600));
    } else if (flag == "--max-body") {
      o.config.maxBodyBytes = static_cast<std::size_t>(Number(flag, value(), 1024, 64LL << 20));
    } else if (flag == "--install-rate") {
      o.config.installPerMinute = static_cast<double>(Number(flag, value(), 1, 1'000'000));
      o.config.installBurst = std::max(20.0, o.config.installPerMinute);
    } else if (flag == "--address-rate") {
      o.config.addressPerMinute = static_cast<double>(Number(flag, value(), 1, 1'000'000));
      o.config.addressBurst = 2 * o.config.addressPerMinute;
    } else if (flag == "--cors-origin") {
      o.config.corsOrigin = value();
    } else if (flag == "--replay-in") {
      const std::string v = value();
      if (v != "processes" && v != "threads") throw UsageError("--replay-in wants processes or threads");
      o.threads = v == "threads";
    } else if (flag == "--assets") {
      o.assets = value();
    } else if (flag == "--fake-verifier") {
      o.fake = true;
    } else if (flag == "--verify-worker") {
      o.verifyWorker = true;
    } else if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw UsageError("unknown option '" + flag + "'");
    }
  }
  if (!queueGiven) o.config.queueCapacity = 4 * static_cast<std::size_t>(o.config.workers);
  // Every request waiting on a replay holds a thread; GETs keep some of their own.
  o.config.httpThreads = o.config.workers + static_cast<int>(o.config.queueCapacity) + 16;
  return o;
}

// The words that start this binary as a replay worker with the same limits.
std::vector<std::string> WorkerCommand(const Options& o) {
  std::vector<std::string> cmd = {fs::read_symlink("/proc/self/exe").string(),
                                  "--verify-worker",
                                  "--max-frames",
                                  std::to_string(o.limits.maxFrames),
                                  "--max-cpu-seconds",
                                  std::to_string(static_cast<long long>(o.limits.maxCpuSeconds)),
                                  "--max-body",
                                  std::to_string(o.config.maxBodyBytes)};
  if (o.fake) cmd.push_back("--fake-verifier");
  if (o.assets) cmd.insert(cmd.end(), {"--assets", o.assets->string()});
  return cmd;
}

// The replay of one record, as the worker (thread or child process) runs it; the game's
// settings are read once, here.
std::function<Verdict(const std::string&)> ReplayFunction(const Options& o) {
  const ReplayLimits limits = o.limits;
  if (o.fake) return [limits](const std::string& record) { return FakeVerify(record, limits); };
  std::shared_ptr<const sc::ReplayGround> ground = LoadGround(o.assets.value_or(DefaultAssetsFolder()));
  return [limits, ground](const std::string& record) { return VerifyRecordText(record, limits, *ground); };
}

RecordHasher Hasher(const Options& o) {
  if (o.fake) return FakeRecordHash;
  return GameRecordTextHash;
}

int RunVerifyWorker(const Options& o) {
  return ServeVerifyRequests(stdin, stdout, ReplayFunction(o), o.config.maxBodyBytes);
}

int RunServer(const Options& o) {
  // SIGINT and SIGTERM are taken by one thread that stops the server; every thread made
  // after this inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  if (o.fake) std::cerr << "snake-climb-server: warning: --fake-verifier accepts test records: tests only\n";
  VerifierFactory factory;
  if (o.threads) {
    factory = [fn = ReplayFunction(o)] { return std::make_unique<FunctionVerifier>(fn); };
  } else {
    // A replay's CPU time is bounded inside the worker; the wall clock bounds a worker that
    // hangs or is starved, with room for a loaded machine.
    const auto wall = std::chrono::milliseconds(static_cast<long long>(o.limits.maxCpuSeconds * 3000) + 5000);
    factory = [cmd = WorkerCommand(o), wall] { return std::make_unique<ChildProcessVerifier>(cmd, wall); };
  }
  // A wrong settings file is found now, not at the first submission.
  if (!o.fake && !o.threads) LoadGround(o.assets.value_or(DefaultAssetsFolder()));
  LeaderboardServer server(o.config, OpenScoreStore(o.db), factory, Hasher(o));
  const int port = server.Bind();
  std::cout << "listening on " << o.config.host << ":" << port << std::endl;
  std::thread watcher([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  });
  server.Serve();
  // Stopped by a signal, or the listener failed: the watcher is woken either way (a signal
  // to the process stays pending, harmless, if the watcher has taken one already).
  ::kill(::getpid(), SIGTERM);
  watcher.join();
  std::cerr << "snake-climb-server: stopped\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "snake-climb-server: " << e.what() << " (see --help)\n";
    return kBadInput;
  }
  try {
    return options.verifyWorker ? RunVerifyWorker(options) : RunServer(options);
  } catch (const sc::SettingsError& e) {
    std::cerr << "snake-climb-server: " << e.what() << "\n";
    return kBadInput;
  } catch (const StoreError& e) {
    std::cerr << "snake-climb-server: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "snake-climb-server: error: " << e.what() << "\n";
    return 1;
  }
}
