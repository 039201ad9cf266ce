// Where the writers put their output (the page writers and the tag-writing device). Writers are
// generic over the sink: a sink appends whole byte slices and can be flushed, and either
// operation may report an output error, which the writers discard.
#pragma once

#include <concepts>
#include <string_view>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

template <typename S>
concept OutputSink = requires(S& sink, ByteView bytes) {
  { sink.write_all(bytes) } -> std::same_as<Result<void>>;
  { sink.flush() } -> std::same_as<Result<void>>;
};

// A growable byte buffer owned by the caller, held by exclusive reference for the sink's life.
// Appending never fails and flushing does nothing.
class ByteBufferSink {
 public:
  explicit ByteBufferSink(Bytes& buffer) : buffer_(&buffer) {}

  Result<void> write_all(ByteView bytes) {
    buffer_->insert(buffer_->end(), bytes.begin(), bytes.end());
    return {};
  }
  Result<void> flush() { return {}; }

  const Bytes& buffer() const { return *buffer_; }

 private:
  Bytes* buffer_;
};

static_assert(OutputSink<ByteBufferSink>);

// Writes the UTF-8 bytes of a text in one call.
template <OutputSink S>
Result<void> write_text(S& sink, std::string_view text) {
  return sink.write_all(as_bytes(text));
}

}  // namespace veltrin
