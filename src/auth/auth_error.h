// The account error: one of thirteen kinds, four of which carry a text, with the
// fixed English sentence that every account, hosted-service and sync endpoint
// command answers for it.
//
// AuthResult<T> holds a value or an AuthError, so the account code can tell a
// refused sign-in from an unreachable service (session restore answers them
// differently) before the error becomes the command's sentence.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

enum class AuthErrorKind {
  kLoginInProgress,
  kLoginCancelled,
  kTimeout,
  kInvalidCallback,
  kInvalidState,
  kReLoginRequired,
  kAccessTokenExpired,
  kInvalidCredentials,
  kRateLimited,
  kNetwork,          // the HTTP client's own text
  kKeyring,          // the credential store's text
  kInvalidResponse,  // what was wrong with the service's answer
  kMessage,          // a sentence of its own
};

struct AuthError {
  AuthErrorKind kind;
  std::string text;  // only for the four kinds that carry one

  // The sentence the user sees.
  std::string message() const;
  // The kind's name, with its text quoted in parentheses for the kinds that
  // carry one: `Network("timed out")`.
  std::string debug_form() const;
  bool operator==(const AuthError&) const = default;
};

inline AuthError auth_error(AuthErrorKind kind, std::string text = {}) { return AuthError{kind, std::move(text)}; }
inline AuthError network_error(std::string text) { return {AuthErrorKind::kNetwork, std::move(text)}; }
inline AuthError invalid_response(std::string text) { return {AuthErrorKind::kInvalidResponse, std::move(text)}; }
// A failed credential-store call carries the whole `Keyring` sentence already;
// this takes the store's description back out of it.
AuthError keyring_auth_error(const std::string& sentence);

template <typename T>
class [[nodiscard]] AuthResult {
 public:
  AuthResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}          // NOLINT
  AuthResult(AuthError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const AuthError& error() const { return std::get<1>(state_); }
  bool failed_with(AuthErrorKind kind) const { return !ok() && error().kind == kind; }

 private:
  std::variant<T, AuthError> state_;
};

using AuthStatusResult = AuthResult<Ok>;
inline AuthStatusResult auth_ok() { return Ok{}; }

// The command's answer: the value unchanged, or the error's sentence.
template <typename T>
Result<T> auth_result_to_command(AuthResult<T> result) {
  if (result.ok()) return std::move(result).value();
  return fail(result.error().message());
}

}  // namespace tavorin::auth

#define TAVORIN_AUTH_TRY(decl, expr) TAVORIN_AUTH_TRY_IMPL(TAVORIN_CONCAT(tavorin_auth_try_, __LINE__), decl, expr)
#define TAVORIN_AUTH_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                           \
  if (!tmp.ok()) return tmp.error();           \
  decl = std::move(tmp).value()

#define TAVORIN_AUTH_CHECK(expr) TAVORIN_AUTH_CHECK_IMPL(TAVORIN_CONCAT(tavorin_auth_check_, __LINE__), expr)
#define TAVORIN_AUTH_CHECK_IMPL(tmp, expr) \
  do {                                     \
    auto tmp = (expr);                     \
    if (!tmp.ok()) return tmp.error();     \
  } while (0)
