// One image writer shared by the pages of one sequential run: the run and each page's layout
// device hold it by handle, and each export borrows it alone.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error/error.hpp"
#include "core/image/image_writer.hpp"

namespace veltrin {

class SharedImageWriter {
 public:
  SharedImageWriter() = default;  // no writer: exports do nothing
  explicit SharedImageWriter(ImageWriter writer);

  explicit operator bool() const { return cell_ != nullptr; }

  // ImageWriter::export_image with the writer borrowed for the call. A second export while one
  // is in progress on the same writer is refused with InvalidArgument "image writer already in
  // use" (the writer is not made for concurrent use).
  Result<std::string> export_image(std::string_view name, const PDFStream& stream,
                                   ImageSize srcsize, std::int32_t bits,
                                   std::span<const std::string_view> colorspace) const;

 private:
  struct Cell;
  std::shared_ptr<Cell> cell_;
};

}  // namespace veltrin
