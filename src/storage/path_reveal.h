// Showing a file or folder in the user's file manager without ever opening it.
//
// First the file manager's own D-Bus interface (org.freedesktop.FileManager1
// ShowItems, which selects the item); when no file manager answers there, the
// folder that contains the item is opened with the default handler for folders
// through GIO. The item itself is never handed to a default handler (for a file
// that would open or run it), and no command interpreter is involved: paths
// travel as percent-encoded file URIs in D-Bus arguments or GIO calls.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kPathDoesNotExist = "Path does not exist: ";
inline constexpr const char* kRevealFailed = "Could not reveal path in Explorer: ";

// The two ways to reveal; each answers ok or the cause of its failure.
struct RevealBackend {
  std::function<Status(const std::string& item_uri)> show_items;
  std::function<Status(const std::string& folder_uri)> open_folder;
};

// ShowItems on the session bus (or on the bus at `bus_address`) and GIO's
// default folder handler.
RevealBackend desktop_reveal_backend(std::optional<std::string> bus_address = std::nullopt);

// Errors: "Path does not exist: " + path when nothing can be examined there,
// "Could not reveal path in Explorer: " + cause when neither way worked. Does
// not wait for the file manager.
Status reveal_path(const std::string& path, const RevealBackend& backend);

}  // namespace tavorin::storage
