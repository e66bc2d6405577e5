// The credential store over libsecret. GLib objects are held through g_autoptr,
// g_autolist and g_autofree, so every early return releases them.
#include "auth/keyring.h"

#include <libsecret/secret.h>

namespace tavorin::auth {
namespace {

// An item carries exactly the two attributes service and username (no schema
// name), so an entry written by another client of the same service and key
// (secret-tool, an earlier release) is the same entry: a store replaces it
// instead of adding a second one beside it. The table borrows the texts'
// characters: it must not outlive `service` or `key`.
GHashTable* attributes_of(const std::string& service, const std::string& key) {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(table, const_cast<char*>("username"), const_cast<char*>(key.c_str()));
  return table;
}

// No bus, no Secret Service on it, a locked collection or a dismissed prompt is
// an access failure; anything else the store reports is its own failure.
Error store_failure(const GError* e) {
  bool access = e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
                (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED);
  return fail(keyring_error(
      std::string(access ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") +
      (e->message ? e->message : "unknown error")));
}

// More than one item for one service and key cannot be told apart: refuse
// rather than read or overwrite an arbitrary one.
Status check_unambiguous(const std::string& service, const std::string& key) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GHashTable) attributes = attributes_of(service, key);
  g_autolist(SecretItem) items =
      secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  if (error) return store_failure(error);
  guint count = g_list_length(items);
  std::string labels;
  for (GList* it = items; it; it = it->next) {
    g_autofree gchar* label = secret_item_get_label(SECRET_ITEM(it->data));
    labels += std::string(labels.empty() ? "" : ", ") + "\"" + (label ? label : "") + "\"";
  }
  if (count > 1)
    return fail(keyring_error("Entry is matched by " + std::to_string(count) + " credentials: [" + labels + "]"));
  return ok_status();
}

}  // namespace

std::string keyring_error(const std::string& description) { return kKeyringErrorPrefix + description; }

Result<std::optional<std::string>> keyring_get(const std::string& key, const std::string& service) {
  TAVORIN_CHECK(check_unambiguous(service, key));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GHashTable) attributes = attributes_of(service, key);
  g_autoptr(SecretValue) value = secret_service_lookup_sync(nullptr, nullptr, attributes, nullptr, &error);
  if (error) return store_failure(error);
  if (!value) return std::optional<std::string>();
  gsize size = 0;
  const gchar* bytes = secret_value_get(value, &size);
  if (!g_utf8_validate(bytes, static_cast<gssize>(size), nullptr)) return fail(keyring_error(kNotUtf8));
  return std::optional<std::string>(std::string(bytes, size));
}

Result<KeyringPeek> keyring_peek(const std::string& key, const std::string& service) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GHashTable) attributes = attributes_of(service, key);
  // Without SECRET_SEARCH_UNLOCK the service never shows a prompt; a locked
  // item is found but its secret is not loaded.
  g_autolist(SecretItem) items = secret_service_search_sync(
      nullptr, nullptr, attributes, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error);
  if (error) return store_failure(error);
  KeyringPeek peek;
  guint count = g_list_length(items);
  if (count == 0) return peek;
  if (count > 1) {
    Status checked = check_unambiguous(service, key);
    if (!checked) return checked.take_error();
    return peek;  // the others went away meanwhile; the next pass reads it
  }
  SecretItem* item = SECRET_ITEM(items->data);
  if (secret_item_get_locked(item)) {
    peek.locked = true;
    return peek;
  }
  g_autoptr(SecretValue) value = secret_item_get_secret(item);
  if (!value) return peek;
  gsize size = 0;
  const gchar* bytes = secret_value_get(value, &size);
  if (!g_utf8_validate(bytes, static_cast<gssize>(size), nullptr)) return fail(keyring_error(kNotUtf8));
  peek.value = std::string(bytes, size);
  return peek;
}

Status keyring_set(const std::string& key, const std::string& value, const std::string& service) {
  // The reading side validates the bytes as text, and GLib's validation stops at
  // an embedded U+0000.
  if (value.find('\0') != std::string::npos) return fail(keyring_error(kContainsNul));
  if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return fail(keyring_error(kNotUtf8));
  TAVORIN_CHECK(check_unambiguous(service, key));
  g_autoptr(GError) error = nullptr;
  g_autoptr(SecretValue) secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  std::string label = "Tavorin: " + key;
  g_autoptr(GHashTable) attributes = attributes_of(service, key);
  secret_service_store_sync(nullptr, nullptr, attributes, SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr,
                            &error);
  if (error) return store_failure(error);
  return ok_status();
}

Status keyring_delete(const std::string& key, const std::string& service) {
  TAVORIN_CHECK(check_unambiguous(service, key));
  g_autoptr(GError) error = nullptr;
  // FALSE without an error means there was nothing to remove: success.
  g_autoptr(GHashTable) attributes = attributes_of(service, key);
  secret_service_clear_sync(nullptr, nullptr, attributes, nullptr, &error);
  if (error) return store_failure(error);
  return ok_status();
}

}  // namespace tavorin::auth
