/*
 * Writes an account status as JSON, setting keys in the order they should appear and passing each
 * present text through UTF-8 cleaning first.
 */
#include "auth/auth_session.h"

namespace tavorin::auth {
namespace {

// An empty but present text stays an empty string; only an absent one becomes null.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(sanitize_utf8(*text)) : Json(nullptr); }

}  // namespace

Json auth_status_json(const AuthStatus& status) {
  Json out = Json::object();
  out["signedIn"] = status.signed_in;
  out["email"] = text_or_null(status.email);
  out["userName"] = text_or_null(status.user_name);
  out["avatarUrl"] = text_or_null(status.avatar_url);
  out["offline"] = status.offline;
  out["sessionExpired"] = status.session_expired;
  return out;
}

}  // namespace tavorin::auth
