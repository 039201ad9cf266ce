// The consumer's side of a stream: results arrive from the workers in any order and are handed
// out strictly in the page order, each page's result once, until the first error.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/channel.hpp"
#include "core/api/stream_control.hpp"
#include "core/error/error.hpp"

namespace veltrin {

// What a worker sends: the page index and that page's result.
template <typename T>
using StreamItem = std::pair<std::size_t, Result<T>>;

template <typename T>
class OrderedResults {
 public:
  OrderedResults(Receiver<StreamItem<T>> rx, std::vector<std::size_t> order,
                 std::shared_ptr<StreamControl> control)
      : control_(std::move(control)), rx_(std::move(rx)), order_(std::move(order)) {}

  OrderedResults(const OrderedResults&) = delete;
  OrderedResults& operator=(const OrderedResults&) = delete;

  // The workers are told to stop before the receiving end goes, so that none starts another
  // page only to find nobody reading.
  ~OrderedResults() { control_->cancel(); }

  // The next page in page order with its index; nothing at the end. An error ends the stream
  // after it is handed out. When the workers are all gone while a page is still missing, that
  // page's place gets DecodeError "page {index} was not processed": a stream never ends early
  // without saying so.
  std::optional<StreamItem<T>> next() {
    if (failed_) return std::nullopt;
    for (;;) {
      if (next_pos_ >= order_.size()) return std::nullopt;
      const std::size_t expected = order_[next_pos_];
      if (auto found = buffer_.find(expected); found != buffer_.end()) {
        Result<T> result = std::move(found->second);
        buffer_.erase(found);
        return hand_out(expected, std::move(result));
      }
      if (done_) {
        return hand_out(expected, fail(PdfError::decode("page " + std::to_string(expected) +
                                                        " was not processed")));
      }
      std::optional<StreamItem<T>> item = rx_.recv();
      if (!item) {
        done_ = true;
        continue;
      }
      buffer_.insert_or_assign(item->first, std::move(item->second));
    }
  }

 private:
  StreamItem<T> hand_out(std::size_t index, Result<T> result) {
    ++next_pos_;
    if (result) {
      control_->advance();
    } else {
      failed_ = true;
      control_->cancel();
    }
    return {index, std::move(result)};
  }

  std::shared_ptr<StreamControl> control_;
  Receiver<StreamItem<T>> rx_;
  std::vector<std::size_t> order_;
  std::size_t next_pos_ = 0;
  std::map<std::size_t, Result<T>> buffer_;
  bool done_ = false;    // no sender is left and the channel is empty
  bool failed_ = false;  // an error was handed out; nothing follows it
};

}  // namespace veltrin
