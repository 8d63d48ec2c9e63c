#pragma once
// The world leaderboard's standing over HTTP: GET {server}/v1/top?period=all&n=10 and
// GET {server}/v1/player/<install>, on a thread of the request's own, the answer handed to
// the frame thread by Poll. An answer that cannot be read counts as not reached.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/world_board.h"
#include "services/http_client.h"

namespace sc {

class HttpWorldBoard final : public WorldBoard {
 public:
  HttpWorldBoard(std::unique_ptr<HttpClient> http, std::string install);
  ~HttpWorldBoard() override;  // waits for a request on its way (bounded by the client's timeouts)

  void Request() override;
  std::optional<WorldStanding> Poll() override;

  // The standing the two answers give (not reached when the top list cannot be read).
  static WorldStanding Read(const HttpResponse& top, const HttpResponse& player);

 private:
  std::unique_ptr<HttpClient> http_;
  std::string install_;
  std::mutex mutex_;
  std::optional<WorldStanding> answer_;
  bool asking_ = false;
  std::jthread thread_;
};

}  // namespace sc
