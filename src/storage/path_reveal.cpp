/*
 * Reveals a path in two attempts: a ShowItems call over D-Bus for the item, then, if that fails,
 * the default handler for the folder around it. reveal_path checks the path and builds both URIs,
 * while the attempts come in as a RevealBackend, so a caller can replace either one.
 * desktop_reveal_backend supplies the real pair.
 */
#include "storage/path_reveal.h"

#include <gio/gio.h>
#include <sys/stat.h>

namespace tavorin::storage {
namespace {

constexpr int kShowItemsTimeoutMs = 5000;

std::string error_text(const GError* error) { return error && error->message ? error->message : "unknown failure"; }

std::string uri_of(GFile* file) {
  g_autofree gchar* uri = g_file_get_uri(file);
  return uri ? uri : "";
}

// Without an address this is the process's shared session connection; with one it is a new private
// connection.
GDBusConnection* connect(const std::optional<std::string>& address, GError** error) {
  if (!address) return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
  return g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error);
}

// Blocks until the file manager replies or the timeout passes.
Status show_items(const std::optional<std::string>& address, const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = connect(address, &error);
  if (!bus) return fail(error_text(error));
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, &error);
  // Only the private connection is closed, since other code in the process may use the shared one.
  // No error is collected here, so that of the call above stays intact.
  if (address) g_dbus_connection_close_sync(bus, nullptr, nullptr);
  if (!reply) return fail(error_text(error));
  return ok_status();
}

Status open_folder(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return fail(error_text(error));
  return ok_status();
}

}  // namespace

// The address is captured by value, so the backend doesn't depend on the caller's string.
RevealBackend desktop_reveal_backend(std::optional<std::string> bus_address) {
  return RevealBackend{
      [bus_address](const std::string& uri) { return show_items(bus_address, uri); },
      [](const std::string& uri) { return open_folder(uri); },
  };
}

Status reveal_path(const std::string& path, const RevealBackend& backend) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as missing.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return fail(kPathDoesNotExist + path);
  std::string item_uri, folder_uri;
  {
    g_autoptr(GFile) item = g_file_new_for_path(path.c_str());
    g_autoptr(GFile) parent = g_file_get_parent(item);
    item_uri = uri_of(item);
    // The root folder has no parent and stands in for its own folder.
    folder_uri = parent ? uri_of(parent) : item_uri;
  }

  // The cause of a failed ShowItems is dropped; if the folder can't be opened either, only that
  // second cause is reported.
  if (backend.show_items(item_uri)) return ok_status();
  auto opened = backend.open_folder(folder_uri);
  if (!opened) return fail(kRevealFailed + opened.error());
  return ok_status();
}

}  // namespace tavorin::storage
