/*
 * Reads announced parts into a vector or a string through one template, which reports each failed
 * check or read as kMalformedMessage.
 */
#include "shell/ipc_parts.h"

namespace tavorin::shell {
namespace {

template <typename Bytes>
Result<Bytes> read_into(int fd, uint64_t size) {
  // Checked before reserve, so a false size allocates nothing.
  if (size > kMaxPartBytes || !part_reads::holds_at_least(fd, size)) return fail(kMalformedMessage);
  Bytes out;
  out.reserve(size);
  // Runs before resize, whose zero fill would otherwise fault the pages one by one.
  part_reads::prefault(out.data(), size);
  out.resize(size);
  if (!part_reads::read_exactly(fd, out.data(), size)) return fail(kMalformedMessage);
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> read_part(int fd, uint64_t size) { return read_into<std::vector<uint8_t>>(fd, size); }

Result<std::string> read_text_part(int fd, uint64_t size) { return read_into<std::string>(fd, size); }

}  // namespace tavorin::shell
