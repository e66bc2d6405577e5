// The functions of libarchive: unpacking release archives.
//
// The library is opened on first use (common/shared_library.h). Each member
// carries the name and the type of the function it holds.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "common/result.h"

namespace tavorin {

struct Libarchive {
  decltype(&::archive_read_new) archive_read_new = nullptr;
  decltype(&::archive_read_free) archive_read_free = nullptr;
  decltype(&::archive_read_support_filter_all) archive_read_support_filter_all = nullptr;
  decltype(&::archive_read_support_filter_gzip) archive_read_support_filter_gzip = nullptr;
  decltype(&::archive_read_support_format_tar) archive_read_support_format_tar = nullptr;
  decltype(&::archive_read_support_format_gnutar) archive_read_support_format_gnutar = nullptr;
  decltype(&::archive_read_support_format_zip) archive_read_support_format_zip = nullptr;
  decltype(&::archive_read_open_fd) archive_read_open_fd = nullptr;
  decltype(&::archive_read_open_memory) archive_read_open_memory = nullptr;
  decltype(&::archive_read_next_header) archive_read_next_header = nullptr;
  decltype(&::archive_read_data) archive_read_data = nullptr;
  decltype(&::archive_read_data_block) archive_read_data_block = nullptr;
  decltype(&::archive_error_string) archive_error_string = nullptr;
  decltype(&::archive_write_disk_new) archive_write_disk_new = nullptr;
  decltype(&::archive_write_disk_set_options) archive_write_disk_set_options = nullptr;
  decltype(&::archive_write_header) archive_write_header = nullptr;
  decltype(&::archive_write_data_block) archive_write_data_block = nullptr;
  decltype(&::archive_write_finish_entry) archive_write_finish_entry = nullptr;
  decltype(&::archive_write_close) archive_write_close = nullptr;
  decltype(&::archive_write_free) archive_write_free = nullptr;
  decltype(&::archive_entry_pathname) archive_entry_pathname = nullptr;
  decltype(&::archive_entry_hardlink) archive_entry_hardlink = nullptr;
  decltype(&::archive_entry_symlink) archive_entry_symlink = nullptr;
  decltype(&::archive_entry_filetype) archive_entry_filetype = nullptr;
  decltype(&::archive_entry_perm) archive_entry_perm = nullptr;
  decltype(&::archive_entry_size) archive_entry_size = nullptr;
  decltype(&::archive_entry_size_is_set) archive_entry_size_is_set = nullptr;
  decltype(&::archive_entry_set_pathname) archive_entry_set_pathname = nullptr;
  decltype(&::archive_entry_set_hardlink) archive_entry_set_hardlink = nullptr;
  decltype(&::archive_entry_set_perm) archive_entry_set_perm = nullptr;
};

// Opens the library on the first call, from any thread; every call answers the
// same table, or the same failure naming the library or the missing function.
const Result<Libarchive>& load_libarchive();

}  // namespace tavorin
