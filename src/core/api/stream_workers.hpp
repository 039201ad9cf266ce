// The worker loop shared by the page and the table stream, and the start of a stream: what
// differs between the two is only the work done on one page.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/api/channel.hpp"
#include "core/api/options.hpp"
#include "core/api/ordered_results.hpp"
#include "core/api/stream_control.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/api/stream_threads.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/error/error.hpp"
#include "core/layout/arena.hpp"

namespace veltrin {

// One page's result, in the calling worker's arena (reset just before).
template <typename T>
using PageJob = std::function<Result<T>(std::size_t page_index, const PDFPage& page,
                                        const PDFDocument::Ptr& doc, PageArena& arena)>;

namespace stream_detail {

// A position taken by a worker and not yet delivered. Leaving a worker with one held (a fault)
// abandons it, so the consumer learns that the page is missing instead of waiting for it.
class HeldPosition {
 public:
  HeldPosition(StreamControl& control, std::size_t position)
      : control_(control), position_(position) {}
  HeldPosition(const HeldPosition&) = delete;
  HeldPosition& operator=(const HeldPosition&) = delete;
  ~HeldPosition() {
    if (held_) control_.abandon(position_);
  }
  void release() { held_ = false; }

 private:
  StreamControl& control_;
  std::size_t position_;
  bool held_ = true;
};

template <typename T>
struct StreamWork {
  PDFDocument::Ptr doc;
  std::vector<std::size_t> order;
  std::shared_ptr<StreamControl> control;
  Sender<StreamItem<T>> tx;
  PageJob<T> job;
  StreamHooks hooks;

  // One worker: takes positions until the order is exhausted, the stream is cancelled, or the
  // consumer is gone. Runs on several threads at once.
  void run() const {
    try {
      loop();
    } catch (...) {
      // A position held here was abandoned on the way out; the consumer reports it missing.
    }
  }

 private:
  void loop() const {
    PageArena arena;
    while (!control->stopped()) {
      const std::size_t position = control->take_position();
      if (position >= order.size() || !control->wait_for_turn(position)) return;
      HeldPosition held(*control, position);
      const std::size_t index = order[position];
      if (hooks.end_worker_at && hooks.end_worker_at(index)) return;
      if (hooks.probe) hooks.probe->pages_started.fetch_add(1);
      if (hooks.page_delay) std::this_thread::sleep_for(hooks.page_delay(index));

      Result<std::shared_ptr<const PDFPage>> page = doc->get_page_cached(index);
      if (!page) {
        const bool sent = tx.send({index, fail(std::move(page.error()))});
        held.release();
        if (!sent) control->cancel();
        continue;
      }
      arena.reset();
      Result<T> result = run_job(index, **page, arena);
      if (control->cancelled()) {
        held.release();
        return;
      }
      const bool sent = tx.send({index, std::move(result)});
      held.release();
      if (!sent) {
        control->cancel();
        return;
      }
    }
  }

  // Every exception of a page's work becomes that page's error.
  Result<T> run_job(std::size_t index, const PDFPage& page, PageArena& arena) const {
    try {
      return job(index, page, doc, arena);
    } catch (const std::exception& e) {
      return fail(PdfError::decode(e.what()));
    } catch (...) {
      return fail(PdfError::decode("unknown exception"));
    }
  }
};

}  // namespace stream_detail

// Starts the producer and its workers over `order` (positions of the document's page index)
// and returns the consumer's end. Workers: the hooks' count, else one per processor, at least
// one and no more than there are pages.
template <typename T>
Result<std::unique_ptr<OrderedResults<T>>> start_stream(PDFDocument::Ptr doc,
                                                        std::vector<std::size_t> order,
                                                        PageJob<T> job, const StreamHooks& hooks) {
  std::size_t workers = hooks.thread_count ? *hooks.thread_count : default_thread_count();
  workers = std::max<std::size_t>(1, std::min(workers, order.size()));
  auto control = std::make_shared<StreamControl>();
  auto [tx, rx] = make_channel<StreamItem<T>>(kStreamWindow);
  auto results = std::make_unique<OrderedResults<T>>(std::move(rx), order, control);
  auto work = std::make_shared<const stream_detail::StreamWork<T>>(stream_detail::StreamWork<T>{
      std::move(doc), std::move(order), control, std::move(tx), std::move(job), hooks});
  Result<void> started = start_producer(
      workers, [work = std::move(work)] { work->run(); }, hooks.probe);
  if (!started) return fail(std::move(started.error()));
  return results;
}

}  // namespace veltrin
