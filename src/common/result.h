// Result<T>: a value or the English sentence that explains why there is none.
//
// Expected failures travel as values all the way to the bridge, which turns the
// sentence into the rejected promise the front end shows. Exceptions are kept for
// bugs; the dispatcher catches them at the one boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tavorin {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(state_).message; }
  // The failure, re-typed so it can be returned from a function of another Result.
  Error take_error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success without a value.
struct Ok {};
using Status = Result<Ok>;
inline Status ok_status() { return Ok{}; }

}  // namespace tavorin

#define TAVORIN_CONCAT_INNER(a, b) a##b
#define TAVORIN_CONCAT(a, b) TAVORIN_CONCAT_INNER(a, b)

// TAVORIN_TRY(auto name, expr): evaluates expr (a Result), returns its error from
// the enclosing function on failure, otherwise binds the value to `name`.
#define TAVORIN_TRY(decl, expr) TAVORIN_TRY_IMPL(TAVORIN_CONCAT(tavorin_try_, __LINE__), decl, expr)
#define TAVORIN_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                      \
  if (!tmp.ok()) return tmp.take_error(); \
  decl = std::move(tmp).value()

// TAVORIN_CHECK(expr): returns the error of a Status-like Result, else goes on.
#define TAVORIN_CHECK(expr) TAVORIN_CHECK_IMPL(TAVORIN_CONCAT(tavorin_check_, __LINE__), expr)
#define TAVORIN_CHECK_IMPL(tmp, expr)       \
  do {                                      \
    auto tmp = (expr);                      \
    if (!tmp.ok()) return tmp.take_error(); \
  } while (0)
