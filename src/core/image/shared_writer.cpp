/*
 * Lets several holders share one ImageWriter through a common Cell. Each export marks the cell as
 * borrowed for the length of the call, and a nested export refuses to run while it is marked.
 */
#include "core/image/shared_writer.hpp"

#include <utility>

namespace veltrin {

// One Cell is shared by every copy of the handle, so all of them see the same borrowed flag.
struct SharedImageWriter::Cell {
  explicit Cell(ImageWriter w) : writer(std::move(w)) {}
  ImageWriter writer;
  bool borrowed = false;
};

SharedImageWriter::SharedImageWriter(ImageWriter writer)
    : cell_(std::make_shared<Cell>(std::move(writer))) {}

Result<std::string> SharedImageWriter::export_image(
    std::string_view name, const PDFStream& stream, ImageSize srcsize, std::int32_t bits,
    std::span<const std::string_view> colorspace) const {
  if (cell_ == nullptr) return fail(PdfError::invalid_argument("no image writer"));
  if (cell_->borrowed) return fail(PdfError::invalid_argument("image writer already in use"));
  cell_->borrowed = true;
  // The destructor clears the flag on every return or exception, so a failed export does not leave
  // the writer refusing all later calls.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{cell_->borrowed};
  return cell_->writer.export_image(name, stream, srcsize, bits, colorspace);
}

}  // namespace veltrin
