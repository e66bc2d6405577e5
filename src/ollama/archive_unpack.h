// Unpacking a verified release archive into a fresh folder.
//
// Only regular files, folders and links are written. Entry names must be
// relative without ".." (checked here and again by libarchive's secure flags),
// links must point inside the folder, and nothing is extracted through a link.
// Permissions keep the execute bits but never set-id bits or group/other write.
#pragma once

#include <string>

#include "common/result.h"

namespace tavorin::ollama {

// Unpacks the tar or zip archive (any compression libarchive reads) in `fd`,
// from its start, into `destination`, an existing folder whose path holds no
// symbolic link. The error is the cause alone ("{e}").
Status unpack_archive_fd(int fd, const std::string& destination);

}  // namespace tavorin::ollama
