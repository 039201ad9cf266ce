// A generated PDF 1.5 file of many objects packed into compressed object streams and named by a
// compressed cross-reference stream, for tests and benchmarks of object resolution.
#pragma once

#include <cstddef>
#include <string>

namespace veltrin::testing {

struct ObjStmPdfOptions {
  std::size_t objects = 1000;     // packed objects (numbers 3 and up)
  std::size_t per_stream = 100;   // objects per object stream
  std::size_t stream_every = 10;  // every so many objects, a Flate stream outside the packs
  // Objects left out of the cross-reference stream; found only through the object-stream index.
  std::size_t unlisted_every = 0;
};

std::string make_objstm_pdf(const ObjStmPdfOptions& options);

}  // namespace veltrin::testing
