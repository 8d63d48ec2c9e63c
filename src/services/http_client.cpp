/*
 * Turns a base address into a client for one server, and httplib's results into plain HttpResponse
 * values. MakeHttpClient checks the address and splits it into an origin and a path prefix;
 * HttplibClient connects to the origin and puts the prefix before each request's path. Both
 * request methods end in From, so a caller learns of failure from status and error.
 */
#include "services/http_client.h"

#include <httplib.h>

#include <charconv>

namespace sc {

namespace {

class HttplibClient final : public HttpClient {
 public:
  HttplibClient(const std::string& origin, std::string prefix) : client_(origin), prefix_(std::move(prefix)) {
    client_.set_connection_timeout(3, 0);
    client_.set_read_timeout(5, 0);
    client_.set_write_timeout(5, 0);
    client_.set_follow_location(false);
  }
  HttpResponse PostJson(const std::string& path, const std::string& body) override {
    return From(client_.Post(prefix_ + path, body, "application/json"));
  }
  HttpResponse Get(const std::string& path) override { return From(client_.Get(prefix_ + path)); }

 private:
  static HttpResponse From(const httplib::Result& result) {
    HttpResponse r;
    if (!result) {
      r.error = httplib::to_string(result.error());
      return r;
    }
    r.status = result->status;
    r.body = result->body;
    if (result->has_header("Retry-After")) {
      const std::string v = result->get_header_value("Retry-After");
      int seconds = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
      // The whole value must be a non-negative number that fits an int: "120" gives 120, while
      // "120s", "-5" or an HTTP date leaves retryAfter empty.
      if (ec == std::errc() && end == v.data() + v.size() && seconds >= 0) r.retryAfter = seconds;
    }
    return r;
  }

  httplib::Client client_;
  std::string prefix_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const std::string& baseUrl, std::string* why) {
  const auto refuse = [why](std::string reason) -> std::unique_ptr<HttpClient> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  const bool https = baseUrl.starts_with("https://");
  if (!https && !baseUrl.starts_with("http://"))
    return refuse("the server's address must start with http:// or https://");
  // Where char is signed, bytes from 0x80 up are negative and fall to the first test; where it is
  // unsigned, the second catches them.
  for (char c : baseUrl)
    if (c <= 0x20 || c >= 0x7f) return refuse("the server's address holds a space or a character that is not plain");
  const std::size_t hostStart = https ? 8 : 7;
  const std::size_t slash = baseUrl.find('/', hostStart);
  const std::string origin = baseUrl.substr(0, slash);
  std::string prefix = slash == std::string::npos ? std::string() : baseUrl.substr(slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (origin.size() <= hostStart) return refuse("the server's address names no host");
  try {
    return std::make_unique<HttplibClient>(origin, std::move(prefix));
  } catch (const std::exception& e) {
    return refuse(std::string("cannot use the server's address: ") + e.what());
  }
}

}  // namespace sc
