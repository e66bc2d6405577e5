// The account API client: the hosted service's two base addresses, the HTTP
// connections every account, hosted-service and sync request shares, and the
// one fixed reading of the service's answers.
//
// The base addresses are settings of the environment, read once when the
// account state is built; no page or command can change where tokens go.
// Certificates are always verified, redirects are never followed, plain HTTP is
// spoken only to a loopback address, and every request has time limits, so a
// hung service cannot hold the refresh lock (and every hosted command) for ever.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "auth/token_response.h"
#include "common/http_client.h"
#include "common/http_url.h"
#include "common/json.h"

namespace tavorin::auth {

inline constexpr const char* kWebBaseVariable = "TAVORIN_ACCOUNT_WEB_BASE_URL";
inline constexpr const char* kApiBaseVariable = "TAVORIN_ACCOUNT_API_BASE_URL";
inline constexpr const char* kCaBundleVariable = "TAVORIN_ACCOUNT_CA_BUNDLE";
inline constexpr const char* kDefaultWebBase = "https://tavorin.app/";
inline constexpr const char* kDefaultApiBase = "https://api.tavorin.app/v1/";

inline constexpr std::chrono::milliseconds kConnectLimit{10000};
inline constexpr std::chrono::milliseconds kSilenceLimit{30000};
inline constexpr std::chrono::milliseconds kJsonCallLimit{60000};
// An upload has no total limit (a long recording takes a while to go out and
// to transcribe) but ends after ten minutes without a byte either way.
inline constexpr std::chrono::milliseconds kUploadSilenceLimit{std::chrono::minutes(10)};
// The longest part of an error answer's body quoted in `InvalidResponse`.
inline constexpr size_t kMaxQuotedBodyChars = 2000;

inline constexpr const char* kHeaderValueRefused = "failed to parse header value";
inline constexpr const char* kUndecodableBody = "error decoding response body";

struct AccountSettings {
  std::string web_base = kDefaultWebBase;
  std::string api_base = kDefaultApiBase;
  std::string ca_bundle;  // PEM of extra authorities to trust instead (tests)
};

// The settings from TAVORIN_ACCOUNT_WEB_BASE_URL, TAVORIN_ACCOUNT_API_BASE_URL
// and TAVORIN_ACCOUNT_CA_BUNDLE, each defaulting when unset or empty.
AccountSettings account_settings_from_environment();

// "https://" put in front unless the text begins with "http://" or "https://"
// exactly, a "/" appended unless it ends with one, then parsed.
AuthResult<http::Url> normalize_base_url(std::string_view text);

// The "Authorization" header, and "X-Tavorin-Device-Id" when the device value
// is not blank (sent untrimmed). A control character other than tab in either
// is refused before anything is sent.
AuthResult<std::vector<http::Header>> apply_auth_headers(const std::string& access_token,
                                                         const std::optional<std::string>& device_value);

// The error code of an error body: its "code" member when there is one (empty
// when not a string), else its "error" member, else "".
std::string parse_api_error_code(std::string_view body);
// The body's "message" member when the body is a JSON object holding a string there.
std::optional<std::string> error_message_from_body(std::string_view body);
// One of the two fixed sentences for a refused password sign-in, else the text.
std::string normalize_login_message(const std::string& text);

// The reading of an authorised answer: 2xx gives its JSON value, 429
// RateLimited, a refresh-token code ReLoginRequired, 401 AccessTokenExpired,
// anything else InvalidResponse "HTTP N from auth server. " + the body.
AuthResult<Json> read_api_response(const http::Outcome& outcome);
// The same for the token endpoints, where 2xx must be a token answer and a 401
// means the refresh token or code was refused (ReLoginRequired).
AuthResult<TokenResponse> read_token_response(const http::Outcome& outcome);

// The reading of a password sign-in's or registration's answer: 2xx a token
// answer, 429 RateLimited, then the first of: 401 or a refused-credentials code
// InvalidCredentials; 409 or "email_already_exists" the existing-account
// sentence; a non-blank "message" in its normalised form; 404 "Sign-in is not
// available on this server yet."; else "Sign-in failed (HTTP N). Try again later.".
AuthResult<TokenResponse> read_password_login_response(const http::Outcome& outcome);

// The client checks its base addresses when it is made only as far as that
// needs no URL parser (a host after the scheme, no blank or control
// character), and parses them on first use: the parser lives in libcurl, which
// the program loads only once something is sent.
class AccountClient {
 public:
  static AuthResult<AccountClient> create(const AccountSettings& settings);

  // The API base joined with `path`, its leading "/" removed.
  AuthResult<http::Url> api_endpoint_url(std::string_view path) const;
  // A page of the sign-in web site: `page` joined with the web base.
  AuthResult<http::Url> web_page_url(std::string_view page) const;
  AuthResult<std::string> forgot_password_url() const;

  AuthResult<Json> send_authorized_get(std::string_view path, const std::string& access_token,
                                       const std::optional<std::string>& device_value) const;
  AuthResult<Json> send_authorized_post(std::string_view path, const std::string& access_token, const Json& body,
                                        const std::optional<std::string>& device_value) const;
  // The same with a multipart form as the body, under the upload limits.
  AuthResult<Json> send_authorized_multipart(std::string_view path, const std::string& access_token, http::Form form,
                                             const std::optional<std::string>& device_value) const;
  // POST "auth/revoke" with the bearer token and no device header.
  AuthResult<Json> revoke_refresh_token(const std::string& access_token, const std::string& refresh_token) const;
  // An unauthorised JSON POST to a token endpoint ("auth/refresh", "auth/token").
  AuthResult<TokenResponse> post_token_request(std::string_view path, const Json& body) const;
  // An unauthorised JSON POST to "auth/login" or "auth/register".
  AuthResult<TokenResponse> post_password_login(std::string_view path, const Json& body) const;

 private:
  struct Connections;
  AccountClient(std::string web, std::string api, std::string ca_bundle);
  http::Request request_to(const http::Url& url, const char* method) const;
  http::Outcome send(const http::Request& request) const;

  std::string ca_bundle_;
  std::shared_ptr<Connections> connections_;
};

}  // namespace tavorin::auth
