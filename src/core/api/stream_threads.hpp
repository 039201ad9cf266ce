// The threads of a stream: a producer that runs the worker loops on threads of its own and ends
// once they have all returned. Nothing ever waits for the producer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/error/error.hpp"

namespace veltrin {

struct StreamProbe;

// Starts the producer, which runs `loop` on `workers` threads at once (itself among them) and
// then destroys it, releasing whatever it holds (the channel's sender among it). When the
// system refuses some worker threads the producer runs with fewer; when it refuses the
// producer itself, DecodeError with the system's text and `loop` is destroyed unrun. `loop`
// must not let an exception out. `probe` (may be null) counts the threads alive.
Result<void> start_producer(std::size_t workers, std::function<void()> loop,
                            std::shared_ptr<StreamProbe> probe);

}  // namespace veltrin
