#include "python/async_stream.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/api/options.hpp"
#include "core/api/page_stream.hpp"
#include "python/args.hpp"
#include "python/async_bridge.hpp"
#include "python/attach.hpp"
#include "python/document.hpp"
#include "python/input.hpp"
#include "python/layout_items.hpp"
#include "python/page_channel.hpp"
#include "python/params.hpp"
#include "python/worker_pool.hpp"


namespace veltrin::python {

namespace {

// An awaitable handed out and not completed yet, with the loop that made it.
struct Waiter {
  py::object loop;
  py::object future;
};

// The event loop's side of one stream. Touched only with the interpreter lock held, and always
// destroyed with it: the stream object and the table of waiting streams hold it, nothing else.
// Awaitables are completed in the order they were made, each with the next item, and only by
// the loop that made them, on its own thread: an awaitable cancelled meanwhile takes nothing,
// so no page is lost and none comes out of order.
struct LoopSide {
  explicit LoopSide(std::shared_ptr<PageChannel> c) : channel(std::move(c)) {}
  LoopSide(const LoopSide&) = delete;
  LoopSide& operator=(const LoopSide&) = delete;
  // The last holder is gone: nobody can receive pages any more.
  ~LoopSide() { channel->close_receiver(); }

  std::shared_ptr<PageChannel> channel;
  std::deque<Waiter> waiters;
};

// The streams that have awaitables pending, by channel id: a pending awaitable keeps its stream's
// receiving side alive after the stream object is freed. Guarded by the interpreter lock; never
// destroyed (what it holds is let go at exit without the lock's owner being sure to run).
std::unordered_map<std::uint64_t, std::shared_ptr<LoopSide>>& waiting_streams() {
  static auto* table = new std::unordered_map<std::uint64_t, std::shared_ptr<LoopSide>>;
  return *table;
}

std::atomic<std::uint64_t> g_next_channel_id{1};

void deliver(const Waiter& waiter, Taken taken, PageChannel& channel) {
  py::object value;
  bool error = true;
  try {
    if (!taken.item) {
      channel.done.store(true, std::memory_order_relaxed);
      value = py::reinterpret_steal<py::object>(
          PyObject_CallNoArgs(PyExc_StopAsyncIteration));
      if (!value) throw py::error_already_set();
    } else if (!*taken.item) {
      channel.cancel.store(true, std::memory_order_relaxed);
      channel.done.store(true, std::memory_order_relaxed);
      value = py::module_::import("builtins")
                  .attr("ValueError")("Failed to extract pages: " + taken.item->error().message());
    } else {
      value = py::cast(ltpage_to_py(std::move(**taken.item)));
      error = false;
    }
  } catch (py::error_already_set& e) {
    value = e.value();
    error = true;
  }
  settle_future(waiter.future, value, error);
}

PyObject* dispatch_callback();

// Asks the loop of the first awaitable to deliver. A loop that is closed can complete nothing:
// its awaitables are dropped.
void schedule_dispatch(std::uint64_t id, LoopSide& side) {
  while (!side.waiters.empty()) {
    py::object loop = side.waiters.front().loop;
    try {
      loop.attr("call_soon_threadsafe")(py::handle(dispatch_callback()), id);
      return;
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_RuntimeError)) throw;
    }
    std::erase_if(side.waiters, [&](const Waiter& w) {
      if (!w.loop.is(loop)) return false;
      side.channel->drop_waiter();
      return true;
    });
  }
}

// On the loop's thread: completes the waiting awaitables of this loop, in order, with what the
// channel holds.
void dispatch(std::uint64_t id) {
  auto& table = waiting_streams();
  auto found = table.find(id);
  if (found == table.end()) return;
  const std::shared_ptr<LoopSide> side = found->second;
  py::object current = running_loop();
  PageChannel& channel = *side->channel;
  while (!side->waiters.empty()) {
    const Waiter& waiter = side->waiters.front();
    if (waiter.future.attr("done")().cast<bool>()) {
      channel.drop_waiter();
      side->waiters.pop_front();
      continue;
    }
    if (!waiter.loop.is(current)) {
      schedule_dispatch(id, *side);
      return;
    }
    std::optional<Taken> taken = channel.take();
    if (!taken) return;
    const Waiter served = std::move(side->waiters.front());
    side->waiters.pop_front();
    deliver(served, std::move(*taken), channel);
  }
  table.erase(id);
}

PyObject* dispatch_callback() {
  static PyObject* fn =
      py::cpp_function([](std::uint64_t id) { dispatch(id); }).release().ptr();
  return fn;
}

struct AsyncPageStream {
  explicit AsyncPageStream(std::shared_ptr<LoopSide> s) : side(std::move(s)) {}
  AsyncPageStream(const AsyncPageStream&) = delete;
  AsyncPageStream& operator=(const AsyncPageStream&) = delete;
  ~AsyncPageStream() {
    if (side) side->channel->cancel.store(true, std::memory_order_relaxed);
  }

  std::shared_ptr<LoopSide> side;
  BorrowState borrow;
};

py::object anext(AsyncPageStream& self) {
  const BorrowState::Exclusive guard(self.borrow);
  py::object loop = running_loop();
  py::object future = loop.attr("create_future")();
  PageChannel& channel = *self.side->channel;
  if (channel.done.load(std::memory_order_relaxed)) {
    settle_future(future, py::reinterpret_steal<py::object>(
                              PyObject_CallNoArgs(PyExc_StopAsyncIteration)),
                  true);
    return future;
  }
  const bool ready = channel.add_waiter();
  self.side->waiters.push_back({loop, future});
  waiting_streams().try_emplace(channel.id(), self.side);
  if (ready) loop.attr("call_soon")(py::handle(dispatch_callback()), channel.id());
  return future;
}

py::object aclose(AsyncPageStream& self) {
  const BorrowState::Shared guard(self.borrow);
  return run_on_worker(
      [channel = self.side->channel] {
        channel->cancel.store(true, std::memory_order_relaxed);
        channel->done.store(true, std::memory_order_relaxed);
      },
      [] { return py::none(); });
}

py::object start_stream(Result<PageStream> stream) {
  if (!stream) throw py::value_error("Failed to extract pages: " + stream.error().message());
  ensure_worker_pool();
  auto channel = std::make_shared<PageChannel>(g_next_channel_id.fetch_add(1));
  start_pump(std::move(*stream), channel);
  return py::cast(std::make_unique<AsyncPageStream>(std::make_shared<LoopSide>(channel)));
}

ExtractOptions stream_options(py::handle page_numbers, py::handle maxpages, py::handle caching) {
  ExtractOptions options;
  options.page_numbers = arg_page_numbers(page_numbers);
  options.maxpages = static_cast<std::size_t>(arg_u64(maxpages, "maxpages"));
  options.caching = arg_bool(caching, "caching");
  return options;
}

py::object extract_pages_async(py::handle data, py::handle password, py::handle page_numbers,
                               py::handle maxpages, py::handle caching, py::handle laparams) {
  std::string pass = arg_str(password, "password");
  ExtractOptions options = stream_options(page_numbers, maxpages, caching);
  const LAParamsArg params(laparams);
  options.laparams = params.to_core();
  options.password = std::move(pass);
  Result<PageStream> stream = [&] {
    const PdfInput input = pdf_input_from_py(data);
    return extract_pages_stream(input.bytes.view(), options);
  }();
  return start_stream(std::move(stream));
}

py::object extract_pages_async_from_document(py::handle doc, py::handle page_numbers,
                                             py::handle maxpages, py::handle caching,
                                             py::handle laparams) {
  PDFDocument::Ptr document = arg_document(doc);
  ExtractOptions options = stream_options(page_numbers, maxpages, caching);
  const LAParamsArg params(laparams);
  options.laparams = params.to_core();
  return start_stream(extract_pages_stream_from_doc(std::move(document), options));
}

void register_stream_class(py::module_& m) {
  py::class_<AsyncPageStream> cls(m, "AsyncPageStream",
                                  "The layout pages of a document, one awaitable at a time, in "
                                  "page order.");
  cls.def(
         "__aiter__", [](py::object self) { return self; }, "__aiter__(self)\n--\n\n")
      .def("__anext__", &anext, "__anext__(self)\n--\n\n")
      .def("aclose", &aclose, "aclose(self)\n--\n\n");
  // Reached only through the functions that make streams; the type stays alive with them.
  cls.inc_ref();
  py::delattr(m, "AsyncPageStream");
}

}  // namespace

void wake_stream(std::uint64_t id) {
  auto& table = waiting_streams();
  auto found = table.find(id);
  if (found == table.end()) return;
  const std::shared_ptr<LoopSide> side = found->second;
  schedule_dispatch(id, *side);
  if (side->waiters.empty()) table.erase(id);
}

void register_async_functions(py::module_& m) {
  register_stream_class(m);
  at_interpreter_exit(&cancel_live_channels);
  m.def(
      "async_runtime_poc",
      [] { return run_on_worker([] {}, [] { return py::int_(42); }); },
      "async_runtime_poc()\n--\n\n"
      "Sanity check of the asynchronous runtime: an awaitable that resolves to 42.");
  m.def("extract_pages_async", &extract_pages_async,
        "extract_pages_async(data, password='', page_numbers=None, maxpages=0, caching=True, "
        "laparams=None)\n--\n\n"
        "Extract pages asynchronously from PDF bytes.",
        py::arg("data"), py::arg("password") = "", py::arg("page_numbers") = py::none(),
        py::arg("maxpages") = 0, py::arg("caching") = true, py::arg("laparams") = py::none());
  m.def("extract_pages_async_from_document", &extract_pages_async_from_document,
        "extract_pages_async_from_document(doc, page_numbers=None, maxpages=0, caching=True, "
        "laparams=None)\n--\n\n"
        "Extract pages asynchronously from an existing PDFDocument.",
        py::arg("doc"), py::arg("page_numbers") = py::none(), py::arg("maxpages") = 0,
        py::arg("caching") = true, py::arg("laparams") = py::none());
}

}  // namespace veltrin::python
