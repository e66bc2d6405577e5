/*
 * Both commands share one path: the arguments are read, the account state is looked up, the input
 * is normalised and checked, and the credentials go out together with the device identity. A
 * successful answer is persisted before the signed-in event is sent, because the event takes its
 * profile from the credential store. The first step to fail ends the run, and its sentence becomes
 * the command's error.
 */
#include "auth/password_commands.h"

#include <glib.h>

#include <memory>

#include "auth/device_identity.h"
#include "auth/keyring.h"
#include "auth/session_commands.h"
#include "auth/session_persistence.h"
#include "auth/token_response.h"
#include "common/unicode_space.h"

namespace tavorin::auth {
namespace {

// An absent value becomes JSON null, so the event keeps its key either way.
Json optional_text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Result<Json> password_command(CommandCall& call, bool register_account) {
  Args args(call);
  TAVORIN_TRY(std::string email, args.required_string("email"));
  TAVORIN_TRY(std::string password, args.required_string("password"));
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  auto signed_in = password_sign_in(*state.value(), email, password, register_account);
  if (!signed_in) return fail(signed_in.error().message());
  return Json(nullptr);
}

}  // namespace

std::string normalize_email(std::string_view email) {
  std::string_view trimmed = trim_unicode_space(email);
  // The length is passed because a view need not end in a zero byte. The result is a new buffer
  // owned here and can be longer than the input: U+0130 turns into "i" plus U+0307.
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(trimmed.data(), static_cast<gssize>(trimmed.size())),
                                                  &g_free);
  return lower ? std::string(lower.get()) : std::string(trimmed);
}

std::optional<std::string> validate_credentials_input(const std::string& normalized_email,
                                                      const std::string& password) {
  // The address goes first, so a bad address with an empty password gets the address sentence.
  if (!is_valid_email(normalized_email)) return "Enter a valid email address.";
  if (password.empty()) return "Enter your password.";
  return std::nullopt;
}

AuthStatusResult password_login(AccountState& state, const std::string& email, const std::string& password,
                                bool register_account) {
  std::string normalized = normalize_email(email);
  TAVORIN_AUTH_TRY(DeviceIdentity device, device_identity(state.store()));
  TAVORIN_AUTH_TRY(TokenResponse answer,
                   state.client().post_password_login(register_account ? "auth/register" : "auth/login",
                                                      login_request(normalized, password, device)));
  // A failed write returns here, before the event is sent.
  TAVORIN_AUTH_CHECK(persist_session(state, answer, PersistReason::kSignIn));
  TAVORIN_AUTH_TRY(std::optional<std::string> stored_email, state.store().get(kUserEmailKey));
  TAVORIN_AUTH_TRY(std::optional<std::string> user_name, state.store().get(kUserNameKey));
  TAVORIN_AUTH_TRY(std::optional<std::string> avatar_url, state.store().get(kUserAvatarUrlKey));
  // The address that was sent stands in when the store holds none.
  state.emit(kSignedInEvent, Json{{"email", stored_email.value_or(normalized)},
                                  {"userName", optional_text(user_name)},
                                  {"avatarUrl", optional_text(avatar_url)}});
  return auth_ok();
}

AuthStatusResult password_sign_in(AccountState& state, const std::string& email, const std::string& password,
                                  bool register_account) {
  std::string normalized = normalize_email(email);
  if (auto refusal = validate_credentials_input(normalized, password))
    return auth_error(AuthErrorKind::kMessage, *refusal);
  // Characters are counted, not bytes: seven "é" take 14 bytes but count as 7 and are refused. A
  // login skips this check and leaves a short password to the service.
  if (register_account &&
      g_utf8_strlen(password.data(), static_cast<gssize>(password.size())) < glong{kMinimumPasswordLength})
    return auth_error(AuthErrorKind::kMessage, "Password must be at least 8 characters.");
  return password_login(state, normalized, password, register_account);
}

Result<Json> auth_login_with_password(CommandCall& call) { return password_command(call, false); }
Result<Json> auth_register_with_password(CommandCall& call) { return password_command(call, true); }

}  // namespace tavorin::auth
