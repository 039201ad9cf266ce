/*
 * Maps a whole file read-only and wraps the mapping in shared bytes whose deleter unmaps it, so
 * slices taken from it keep it alive.
 */
#include "core/document/pdf_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace veltrin {

namespace {

PdfError errno_error() { return PdfError::io(std::error_code(errno, std::generic_category())); }

}  // namespace

Result<MemoryMap> MemoryMap::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno_error());
  auto map = from_fd(fd);
  ::close(fd);
  return map;
}

Result<MemoryMap> MemoryMap::from_fd(int fd) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return fail(errno_error());
  const auto size = static_cast<std::size_t>(st.st_size);
  // An empty file cannot be mapped; it is an empty buffer.
  if (size == 0) return MemoryMap(SharedBytes(Bytes{}));
  void* addr = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (addr == MAP_FAILED) return fail(errno_error());
  // munmap needs the length as well as the address, so the deleter captures it.
  std::shared_ptr<const void> owner(addr, [size](const void* p) {
    munmap(const_cast<void*>(p), size);
  });
  return MemoryMap(SharedBytes(owner, ByteView(static_cast<const std::uint8_t*>(addr), size)));
}

}  // namespace veltrin
