// Hands out font ids for one run, reusing the id of a font object when caching is on.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace veltrin {

class PDFResourceManager {
 public:
  static PDFResourceManager with_caching(bool caching) { return PDFResourceManager(caching); }

  // Without an object number, or with caching off, a new id; otherwise the id recorded for the
  // object number, recording a new one on first use. Ids start at 1 and are never reused.
  std::uint64_t get_font(std::optional<std::uint64_t> objid);
  bool caching() const { return caching_; }

 private:
  explicit PDFResourceManager(bool caching) : caching_(caching) {}

  bool caching_;
  std::unordered_map<std::uint64_t, std::uint64_t> cached_fonts_;
  std::uint64_t next_font_id_ = 1;
};

}  // namespace veltrin
