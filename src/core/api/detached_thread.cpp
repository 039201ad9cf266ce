#include "core/api/detached_thread.hpp"

#include <pthread.h>

#include <memory>
#include <utility>

namespace veltrin {
namespace {

using Body = std::move_only_function<void()>;

extern "C" void* run_detached_body(void* arg) noexcept {
  const std::unique_ptr<Body> body(static_cast<Body*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

std::error_code start_detached_thread(std::move_only_function<void()> body) {
  auto owned = std::make_unique<Body>(std::move(body));
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error == 0) {
    error = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (error == 0) error = pthread_create(&thread, &attr, run_detached_body, owned.get());
    pthread_attr_destroy(&attr);
  }
  // The category std::thread reports its failures in, so the text stays the one it gave.
  if (error != 0) return std::error_code(error, std::generic_category());
  // The new thread owns the body now, and may already have destroyed it.
  static_cast<void>(owned.release());
  return {};
}

}  // namespace veltrin
