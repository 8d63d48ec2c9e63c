/*
 * Fetches the top list and the player's own standing on a worker thread, so the frame thread only
 * starts a request and polls for its answer. Request launches the worker, Read turns the two
 * responses into one WorldStanding, and Poll hands it over. Both threads touch answer_ and
 * asking_, so these are used under mutex_.
 */
#include "services/http_world_board.h"

#include <nlohmann/json.hpp>

#include "services/player_identity.h"

namespace sc {

namespace {

using Json = nlohmann::json;

std::optional<std::int64_t> Whole(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
  return j[key].get<std::int64_t>();
}

// Names are shown as the game would let a player choose them; anything else shows as "?".
std::string ShownName(const Json& j) {
  if (!j.contains("name") || !j["name"].is_string()) return "?";
  const std::string name = j["name"].get<std::string>();
  return PlayerNameProblem(name).empty() ? name : "?";
}

}  // namespace

HttpWorldBoard::HttpWorldBoard(std::unique_ptr<HttpClient> http, std::string install)
    : http_(std::move(http)), install_(std::move(install)) {}

HttpWorldBoard::~HttpWorldBoard() = default;  // thread_ joins, last member

WorldStanding HttpWorldBoard::Read(const HttpResponse& top, const HttpResponse& player) {
  WorldStanding s;
  if (top.status != 200) return s;
  try {
    const Json rows = Json::parse(top.body);
    if (!rows.is_array()) return s;
    for (const Json& r : rows) {
      const auto rank = Whole(r, "rank"), score = Whole(r, "score");
      // One row without a whole rank or score voids the entire list, rows already read included.
      if (!rank || !score) return WorldStanding{};
      WorldRow row;
      row.rank = *rank;
      row.score = *score;
      // Clamped while still 64 bits wide, so the cast cannot overflow: 5000000000 becomes
      // 1073741824.
      row.length = static_cast<std::int32_t>(std::clamp<std::int64_t>(Whole(r, "length").value_or(0), 0, 1 << 30));
      row.name = ShownName(r);
      row.date = r.contains("date") && r["date"].is_string() ? r["date"].get<std::string>().substr(0, 10) : "-";
      s.top.push_back(std::move(row));
      if (s.top.size() >= 10) break;
    }
  } catch (const Json::exception&) {
    return WorldStanding{};
  }
  // The list alone decides reached, even when it is empty; a failed player request just leaves
  // best and rank unset.
  s.reached = true;
  if (player.status == 200) {
    try {
      const Json me = Json::parse(player.body);
      s.best = Whole(me, "best");
      s.rank = Whole(me, "rank");
    } catch (const Json::exception&) {
    }
  }
  return s;
}

void HttpWorldBoard::Request() {
  {
    const std::lock_guard lock(mutex_);
    if (asking_) return;
    asking_ = true;
    answer_.reset();  // an answer to an earlier opening is out of date
  }
  if (thread_.joinable()) thread_.join();  // the last one has answered: it is done
  thread_ = std::jthread([this] {
    const HttpResponse top = http_->Get("/v1/top?period=all&n=10");
    const HttpResponse player = top.status == 200 ? http_->Get("/v1/player/" + install_) : HttpResponse{};
    // The requests and the parsing run before the lock is taken, so Poll does not wait on the
    // network.
    WorldStanding standing = Read(top, player);
    const std::lock_guard lock(mutex_);
    answer_ = std::move(standing);
    asking_ = false;
  });
}

std::optional<WorldStanding> HttpWorldBoard::Poll() {
  const std::lock_guard lock(mutex_);
  // The exchange empties answer_, so each answer is handed out once; moving from it would leave
  // the optional engaged.
  return std::exchange(answer_, std::nullopt);
}

}  // namespace sc
