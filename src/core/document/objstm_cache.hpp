// Decoded object streams kept by the document, so that reading every object of one stream
// decodes it and parses its header once instead of once per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/document/lru_cache.hpp"
#include "core/document/resolving.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"
#include "core/parser/unclosed_strings.hpp"

namespace veltrin {

struct DecodedObjStm {
  Bytes data;
  // Set up once `data` is final; both live as long as this entry.
  std::optional<UnclosedStrings> strings;
  // What fetching and decoding the stream depended on.
  LookupDeps deps;
  // The first failure among the checks of N, First and the header that do not depend on the
  // index asked for; when set, the fields below are meaningless.
  std::optional<PdfError> stream_error;
  std::uint64_t n = 0;
  std::uint64_t first = 0;
  // The header's object offsets in order, or the error met while parsing it.
  Result<std::vector<std::uint64_t>> offsets = std::vector<std::uint64_t>{};
};

class DecodedObjStmCache {
 public:
  // Few streams, each small enough: a hostile file cannot make the cache hold much.
  static constexpr std::size_t kEntries = 8;
  static constexpr std::size_t kMaxEntryBytes = 16 * 1024 * 1024;

  std::shared_ptr<const DecodedObjStm> get(std::uint32_t stream_objid) {
    std::lock_guard lock(mutex_);
    return cache_.get(stream_objid);
  }
  void insert(std::uint32_t stream_objid, std::shared_ptr<const DecodedObjStm> entry) {
    if (entry->data.size() > kMaxEntryBytes) return;
    std::lock_guard lock(mutex_);
    cache_.insert(stream_objid, std::move(entry));
  }

 private:
  std::mutex mutex_;
  LruCache<std::uint32_t, DecodedObjStm> cache_{kEntries};
};

}  // namespace veltrin
