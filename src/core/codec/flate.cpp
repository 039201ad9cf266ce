#include "core/codec/flate.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace veltrin {

namespace {

constexpr std::size_t kInputChunk = 32 * 1024;
constexpr std::size_t kOutputChunk = 64 * 1024;
constexpr std::size_t kSalvageBuffer = 4096;
constexpr std::size_t kSalvageReserveCap = 16 * 1024 * 1024;

// Owns one zlib inflate state.
class Inflater {
 public:
  Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// Appends at most `room` bytes of `chunk` to `out`; returns false when the ceiling was reached.
bool append_capped(Bytes& out, const std::uint8_t* chunk, std::size_t n, std::size_t max_out) {
  const std::size_t room = max_out - out.size();
  out.insert(out.end(), chunk, chunk + std::min(n, room));
  return out.size() < max_out;
}

}  // namespace

Result<Bytes> inflate_zlib(ByteView data, std::size_t max_out) {
  Inflater inf;
  if (!inf.ok()) return fail(PdfError::decode("zlib initialisation failed"));
  z_stream& z = inf.z();
  Bytes out;
  std::array<std::uint8_t, kOutputChunk> buf;
  std::size_t consumed = 0;
  if (max_out == 0) return out;
  for (;;) {
    if (z.avail_in == 0 && consumed < data.size()) {
      const std::size_t n = std::min(kInputChunk, data.size() - consumed);
      // zlib never writes through next_in; the cast only satisfies its pre-const interface.
      z.next_in = const_cast<Bytef*>(data.data() + consumed);
      z.avail_in = static_cast<uInt>(n);
      consumed += n;
    }
    z.next_out = buf.data();
    z.avail_out = static_cast<uInt>(buf.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = buf.size() - z.avail_out;
    if (!append_capped(out, buf.data(), produced, max_out)) return out;
    if (rc == Z_STREAM_END) return out;
    if (rc == Z_BUF_ERROR) {
      // No progress was possible: with all input handed over, the stream is truncated.
      if (z.avail_in == 0 && consumed == data.size()) {
        return fail(PdfError::decode("zlib stream truncated"));
      }
      continue;
    }
    if (rc != Z_OK) return fail(PdfError::decode(z.msg ? z.msg : "zlib error"));
  }
}

Bytes decompress_corrupted(ByteView data, std::size_t max_out) {
  Bytes out;
  Inflater inf;
  if (!inf.ok() || max_out == 0) return out;
  // Room for twice the input, but no large reservation for input that may be garbage.
  const std::size_t twice = data.size() <= max_out / 2 ? data.size() * 2 : max_out;
  out.reserve(std::min({max_out, kSalvageReserveCap, twice}));
  z_stream& z = inf.z();
  std::array<std::uint8_t, kSalvageBuffer> buf;
  std::size_t pos = 0;
  while (pos < data.size()) {
    z.next_in = const_cast<Bytef*>(data.data() + pos);
    z.avail_in = 1;
    int rc;
    // One byte may expand past the buffer: drain it before moving on, so no output is lost.
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      rc = inflate(&z, Z_NO_FLUSH);
      const std::size_t produced = buf.size() - z.avail_out;
      if (!append_capped(out, buf.data(), produced, max_out)) return out;
    } while ((rc == Z_OK || rc == Z_BUF_ERROR) && z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    ++pos;  // consumed, or refused without an error: either way the next byte comes next
  }
  return out;
}

Bytes flate_decode(ByteView data, std::size_t max_out) {
  if (auto whole = inflate_zlib(data, max_out)) return std::move(*whole);
  return decompress_corrupted(data, max_out);
}

}  // namespace veltrin
