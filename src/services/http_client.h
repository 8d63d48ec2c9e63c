#pragma once
// The little HTTP the game needs to reach a world leaderboard: a JSON POST and a GET
// against one server, each answered in full or with the reason it was not.
#include <memory>
#include <optional>
#include <string>

namespace sc {

struct HttpResponse {
  int status = 0;  // 0: no answer (offline, refused, timed out)
  std::string body;
  std::optional<int> retryAfter;  // seconds, when the server said (Retry-After)
  std::string error;              // why there was no answer
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // `path` starts with '/', below the server's address.
  virtual HttpResponse PostJson(const std::string& path, const std::string& body) = 0;
  virtual HttpResponse Get(const std::string& path) = 0;
};

// A client of the server at `baseUrl` ("http://host:port" or "https://host[/prefix]"), or
// null with `why` set for an address it cannot use.
std::unique_ptr<HttpClient> MakeHttpClient(const std::string& baseUrl, std::string* why);

}  // namespace sc
