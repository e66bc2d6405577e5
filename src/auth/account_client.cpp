/*
 * Turns base addresses, paths and tokens into HTTP requests to the account service, and turns what
 * comes back into either a value or one of a fixed set of errors. A client is made from checked
 * address text; the addresses are parsed once, on first use, and the parsed form is shared by
 * copies of the client. Each call resolves its path against a base, fills in a request with common
 * limits, sends it over a pooled connection and passes the outcome to one of three readers. The
 * readers differ mainly in what a 401 means, so the choice of reader is part of each call's
 * contract.
 */
#include "auth/account_client.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::auth {
namespace {

constexpr const char* kRefreshTokenCodes[] = {"invalid_refresh_token", "expired_refresh_token",
                                              "invalid_refresh_token_reuse"};

// A variable that is set but empty counts as unset, so clearing one in a launcher gives the
// default and not an empty address.
std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string(fallback);
}

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

bool fits_header(std::string_view value) {
  // The loop variable must be unsigned: where char is signed, the bytes of UTF-8 text would be
  // negative and fall under "c <= 8". Tab (9) is the one control character let through.
  for (unsigned char c : value)
    if ((c <= 8) || (c >= 10 && c <= 31) || c == 127) return false;
  return true;
}

bool is_refresh_token_code(const std::string& code) {
  for (const char* known : kRefreshTokenCodes)
    if (code == known) return true;
  return false;
}

// The body as quoted in a sentence: valid UTF-8, at most kMaxQuotedBodyChars.
std::string quoted_body(std::string_view body) {
  std::string text = sanitize_utf8(body);
  size_t chars = 0;
  for (size_t at = 0; at < text.size(); ++chars) {
    // The count is tested before the next character is read, so a body of exactly 2000 characters
    // comes back whole and a longer one is cut between two characters, never inside one. The limit
    // counts characters, so the result may hold more than 2000 bytes.
    if (chars == kMaxQuotedBodyChars) return text.substr(0, at);
    at += decode_utf8(text, at).length;
  }
  return text;
}

AuthError transport_failure(const http::Outcome& outcome) {
  // An answer that arrived but could not be used counts as the server's fault; the remaining
  // failure kinds are reported as network errors.
  if (outcome.kind == http::Outcome::Kind::kInvalid || outcome.kind == http::Outcome::Kind::kTooLarge)
    return invalid_response(outcome.cause);
  return network_error(outcome.cause);
}

// The reading shared by both kinds of answer once the status is not 2xx.
AuthError refusal(const http::Outcome& outcome, bool token_endpoint) {
  // The order decides. A 429 wins over its body, so a rate-limited refresh carrying
  // "invalid_refresh_token" does not sign the user out. A refresh-token code then wins over the
  // status, so a 400 with "invalid_refresh_token_reuse" still asks for a new sign-in. Only a 401
  // without such a code depends on the endpoint.
  if (outcome.status == 429) return auth_error(AuthErrorKind::kRateLimited);
  std::string code = parse_api_error_code(outcome.body);
  if (is_refresh_token_code(code)) return auth_error(AuthErrorKind::kReLoginRequired);
  if (outcome.status == 401)
    return auth_error(token_endpoint ? AuthErrorKind::kReLoginRequired : AuthErrorKind::kAccessTokenExpired);
  return invalid_response("HTTP " + std::to_string(outcome.status) + " from auth server. " + quoted_body(outcome.body));
}

}  // namespace

// State held through a shared_ptr, so copies of an AccountClient use the same parsed addresses and
// the same idle handles. The two texts are set in the constructor and only read afterwards.
struct AccountClient::Connections {
  std::string web_text, api_text;
  std::once_flag parsed;
  // Empty until parse_bases has run; reading them earlier would dereference an empty optional. A
  // failed parse is stored like a good one, so later calls get the same error without parsing
  // again.
  std::optional<AuthResult<http::Url>> web, api;

  // Guards only the idle list. The parsed addresses need no lock, because call_once makes them
  // visible to each thread that has returned from it.
  std::mutex mutex;
  std::vector<std::unique_ptr<http::Client>> idle;

  void parse_bases() {
    std::call_once(parsed, [this] {
      web = normalize_base_url(web_text);
      api = normalize_base_url(api_text);
    });
  }
};

AccountSettings account_settings_from_environment() {
  AccountSettings settings;
  settings.web_base = env_or(kWebBaseVariable, kDefaultWebBase);
  settings.api_base = env_or(kApiBaseVariable, kDefaultApiBase);
  settings.ca_bundle = env_or(kCaBundleVariable, "");
  return settings;
}

namespace {

std::string normalized_base_text(std::string_view text) {
  std::string url(text);
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "https://" + url;
  if (url.back() != '/') url += '/';
  return url;
}

// What can be told of a base address without the URL parser.
AuthResult<std::string> checked_base_text(std::string_view text) {
  std::string url = normalized_base_text(text);
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return invalid_response("the URL holds a blank or a control character");
  std::string_view rest = std::string_view(url).substr(url.find("://") + 3);
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
    return invalid_response(std::string(http::kUrlWithoutHost));
  return url;
}

}  // namespace

// Normalising twice changes nothing, so parse_bases can pass in text that create has already
// normalised.
AuthResult<http::Url> normalize_base_url(std::string_view text) {
  auto parsed = http::Url::parse(normalized_base_text(text));
  if (!parsed) return invalid_response(parsed.error());
  return std::move(parsed).value();
}

AuthResult<std::vector<http::Header>> apply_auth_headers(const std::string& access_token,
                                                         const std::optional<std::string>& device_value) {
  std::vector<http::Header> headers;
  std::string bearer = "Bearer " + access_token;
  // Refusing line breaks here keeps a token or device value from adding header lines of its own to
  // the request.
  if (!fits_header(bearer)) return invalid_response(kHeaderValueRefused);
  headers.emplace_back("Authorization", bearer);
  if (device_value && !trim_unicode_space(*device_value).empty()) {
    if (!fits_header(*device_value)) return invalid_response(kHeaderValueRefused);
    headers.emplace_back("X-Tavorin-Device-Id", *device_value);
  }
  return headers;
}

std::string parse_api_error_code(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed || !parsed->is_object()) return "";
  for (const char* member : {"code", "error"}) {
    auto it = parsed->find(member);
    // The first member present settles the answer even when it is not a string:
    // {"code":5,"error":"x"} gives "", not "x".
    if (it != parsed->end()) return it->is_string() ? it->get<std::string>() : "";
  }
  return "";
}

std::optional<std::string> error_message_from_body(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto it = parsed->find("message");
  if (it == parsed->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string normalize_login_message(const std::string& text) {
  // The service's messages are English; ASCII folding finds the two pairs.
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto has = [&](const char* word) { return lower.find(word) != std::string::npos; };
  // Both words of a pair must occur, in whatever order, and the password pair is tried first.
  // "invalid email or password" lacks "incorrect", so it falls to the second pair. Text matching
  // neither is returned with its own capitals.
  if (has("password") && has("incorrect")) return "Email or password is incorrect.";
  if (has("email") && has("invalid")) return "Enter a valid email address.";
  return text;
}

AuthResult<Json> read_api_response(const http::Outcome& outcome) {
  if (!outcome.completed()) return transport_failure(outcome);
  if (!http::is_success(outcome.status)) return refusal(outcome, false);
  auto parsed = parse_json(outcome.body);
  // This tests whether parsing failed, not whether the value is null: a body of "null" is a valid
  // result, while an empty body is an error even with a 2xx status.
  if (!parsed) return invalid_response(kUndecodableBody);
  return std::move(parsed).value();
}

AuthResult<TokenResponse> read_token_response(const http::Outcome& outcome) {
  if (!outcome.completed()) return transport_failure(outcome);
  if (!http::is_success(outcome.status)) return refusal(outcome, true);
  auto parsed = parse_token_response(outcome.body);
  if (!parsed) return invalid_response(kUndecodableBody);
  return std::move(parsed).value();
}

// Does not go through refusal, because here a 401 means a wrong email or password and not an ended
// session.
AuthResult<TokenResponse> read_password_login_response(const http::Outcome& outcome) {
  if (!outcome.completed()) return transport_failure(outcome);
  if (http::is_success(outcome.status)) {
    auto parsed = parse_token_response(outcome.body);
    if (!parsed) return invalid_response(kUndecodableBody);
    return std::move(parsed).value();
  }
  if (outcome.status == 429) return auth_error(AuthErrorKind::kRateLimited);
  std::string code = parse_api_error_code(outcome.body);
  if (outcome.status == 401 || code == "invalid_grant" || code == "wrong_password" || code == "user_not_found" ||
      code == "invalid_credentials")
    return auth_error(AuthErrorKind::kInvalidCredentials);
  // Comes before the body's message is read, so a 409 gives this sentence whatever the server
  // wrote.
  if (outcome.status == 409 || code == "email_already_exists")
    return auth_error(AuthErrorKind::kMessage, "An account with this email already exists. Sign in instead.");
  if (auto message = error_message_from_body(outcome.body); message && !trim_unicode_space(*message).empty())
    return auth_error(AuthErrorKind::kMessage, normalize_login_message(*message));
  // Reached only when the body has no usable message; a 404 that carries one shows that message
  // instead.
  if (outcome.status == 404) return invalid_response("Sign-in is not available on this server yet.");
  return invalid_response("Sign-in failed (HTTP " + std::to_string(outcome.status) + "). Try again later.");
}

AccountClient::AccountClient(std::string web, std::string api, std::string ca_bundle)
    : ca_bundle_(std::move(ca_bundle)), connections_(std::make_shared<Connections>()) {
  connections_->web_text = std::move(web);
  connections_->api_text = std::move(api);
}

AuthResult<AccountClient> AccountClient::create(const AccountSettings& settings) {
  TAVORIN_AUTH_TRY(std::string web, checked_base_text(settings.web_base));
  TAVORIN_AUTH_TRY(std::string api, checked_base_text(settings.api_base));
  return AccountClient(std::move(web), std::move(api), settings.ca_bundle);
}

AuthResult<http::Url> AccountClient::api_endpoint_url(std::string_view path) const {
  connections_->parse_bases();
  // Leading slashes are stripped next because "/auth/refresh" would resolve from the host's root
  // and lose "/v1/", and "//auth/refresh" would make "auth" the host.
  TAVORIN_AUTH_TRY(const http::Url& base, *connections_->api);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto url = base.resolve(path);
  if (!url) return invalid_response(url.error());
  return std::move(url).value();
}

AuthResult<http::Url> AccountClient::web_page_url(std::string_view page) const {
  connections_->parse_bases();
  TAVORIN_AUTH_TRY(const http::Url& base, *connections_->web);
  auto url = base.resolve(page);
  if (!url) return invalid_response(url.error());
  return std::move(url).value();
}

AuthResult<std::string> AccountClient::forgot_password_url() const {
  TAVORIN_AUTH_TRY(http::Url url, web_page_url("forgot-password"));
  return url.text();
}

http::Request AccountClient::request_to(const http::Url& url, const char* method) const {
  http::Request request;
  request.method = method;
  request.url = url;
  const bool loopback = is_loopback(url.host());
  // Tokens travel over plain HTTP only to this machine; elsewhere libcurl refuses it.
  request.schemes = url.scheme() == "http" && loopback ? "http" : "https";
  request.direct = loopback;
  request.ca_bundle = ca_bundle_;
  // A 302 therefore comes back as the answer itself and is read as an InvalidResponse; the bearer
  // token is not carried on to another address.
  request.max_redirects = 0;
  request.limits.connect = kConnectLimit;
  request.limits.silence = kSilenceLimit;
  request.limits.total = kJsonCallLimit;
  return request;
}

// Each libcurl handle serves one thread at a time; handles go back to the idle
// list after a request, so their open connections are reused by the next one.
http::Outcome AccountClient::send(const http::Request& request) const {
  std::unique_ptr<http::Client> client;
  {
    // The lock covers only the list, not the transfer, so slow requests do not hold up others. A
    // handle in use is out of the list and owned by this call alone.
    std::lock_guard lock(connections_->mutex);
    if (!connections_->idle.empty()) {
      client = std::move(connections_->idle.back());
      connections_->idle.pop_back();
    }
  }
  // The pool has no upper bound; it grows to the largest number of requests that were under way at
  // once.
  if (!client) client = std::make_unique<http::Client>();
  http::Outcome outcome = client->send(request);
  std::lock_guard lock(connections_->mutex);
  connections_->idle.push_back(std::move(client));
  return outcome;
}

AuthResult<Json> AccountClient::send_authorized_get(std::string_view path, const std::string& access_token,
                                                    const std::optional<std::string>& device_value) const {
  TAVORIN_AUTH_TRY(http::Url url, api_endpoint_url(path));
  http::Request request = request_to(url, "GET");
  // Runs before send, so a refused header value ends the call with nothing sent.
  TAVORIN_AUTH_TRY(request.headers, apply_auth_headers(access_token, device_value));
  return read_api_response(send(request));
}

AuthResult<Json> AccountClient::send_authorized_post(std::string_view path, const std::string& access_token,
                                                     const Json& body,
                                                     const std::optional<std::string>& device_value) const {
  TAVORIN_AUTH_TRY(http::Url url, api_endpoint_url(path));
  http::Request request = request_to(url, "POST");
  TAVORIN_AUTH_TRY(request.headers, apply_auth_headers(access_token, device_value));
  request.body = dump_json(body);
  return read_api_response(send(request));
}

AuthResult<Json> AccountClient::send_authorized_multipart(std::string_view path, const std::string& access_token,
                                                          http::Form form,
                                                          const std::optional<std::string>& device_value) const {
  TAVORIN_AUTH_TRY(http::Url url, api_endpoint_url(path));
  http::Request request = request_to(url, "POST");
  TAVORIN_AUTH_TRY(request.headers, apply_auth_headers(access_token, device_value));
  request.form = std::move(form);
  request.limits.silence = kUploadSilenceLimit;
  // Zero lifts the 60-second total that request_to has just set, so both limits must be changed
  // after that call. A stalled upload is ended by the silence limit.
  request.limits.total = std::chrono::milliseconds(0);
  return read_api_response(send(request));
}

AuthResult<Json> AccountClient::revoke_refresh_token(const std::string& access_token,
                                                     const std::string& refresh_token) const {
  // The answer is read like that of other authorised calls, so a 2xx must still carry a JSON body
  // to count as success.
  return send_authorized_post("auth/revoke", access_token, revoke_request(refresh_token), std::nullopt);
}

AuthResult<TokenResponse> AccountClient::post_token_request(std::string_view path, const Json& body) const {
  TAVORIN_AUTH_TRY(http::Url url, api_endpoint_url(path));
  http::Request request = request_to(url, "POST");
  request.body = dump_json(body);
  // No Authorization header is set; the credential travels in the body. This reader turns a 401
  // into ReLoginRequired.
  return read_token_response(send(request));
}

AuthResult<TokenResponse> AccountClient::post_password_login(std::string_view path, const Json& body) const {
  TAVORIN_AUTH_TRY(http::Url url, api_endpoint_url(path));
  http::Request request = request_to(url, "POST");
  request.body = dump_json(body);
  return read_password_login_response(send(request));
}

}  // namespace tavorin::auth
