#include "core/codec/runlength.hpp"

#include <algorithm>
#include <cstdint>

namespace veltrin {

Result<Bytes> rldecode(ByteView data, OutputLimit limit) {
  const std::size_t cap = output_cap(limit);
  Bytes out;
  std::size_t pos = 0;
  while (pos < data.size() && out.size() < cap) {
    const std::uint8_t len = data[pos++];
    if (len == 128) break;
    const std::size_t room = cap - out.size();
    if (len < 128) {
      // A literal run cut off by the end of the data keeps what is left of it; nothing after
      // it can be read as a length byte anyway.
      const std::size_t n = std::min({std::size_t(len) + 1, data.size() - pos, room});
      out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
      pos += std::size_t(len) + 1;
    } else {
      if (pos >= data.size()) break;
      out.insert(out.end(), std::min(std::size_t(257 - len), room), data[pos++]);
    }
  }
  return out;
}

}  // namespace veltrin
