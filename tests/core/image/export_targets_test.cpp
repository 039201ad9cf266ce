// Whatever stands at a name export writes, or at an earlier file it copies, export neither waits
// on it nor damages another file through it: a copy never empties the file it copies from, a
// FIFO, socket or folder gives a clear error or a fresh export at once, and a name that shares
// its file with another name gets a file of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/image/file_out.hpp"
#include "core/image/image_writer.hpp"
#include "image_support.hpp"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::stream_of;
using testing::TempDir;
using testing::zlib_compress;

// The bytes of a regular file (its links followed), without waiting on anything else.
std::string read_regular(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return "<not a regular file>";
  return read_file(path);
}

void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Opens the FIFOs it is given for reading and writing after a while, which ends any open of them
// that waits: a test that would otherwise hang for ever fails instead.
class Unblocker {
 public:
  explicit Unblocker(std::vector<fs::path> fifos) : fifos_(std::move(fifos)) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
      for (const fs::path& fifo : fifos_) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
          fds_.push_back(fd);
          waited_ = true;
        }
      }
    });
  }
  ~Unblocker() {
    finish();
    for (const int fd : fds_) ::close(fd);
  }
  // True when something had to be unblocked.
  bool finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return waited_;
  }

 private:
  std::vector<fs::path> fifos_;
  std::vector<int> fds_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::atomic<bool> waited_ = false;
  std::thread thread_;
};

void make_fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::copy_n(path.c_str(), path.string().size(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
}

// A 2 x 2 gray image of the document, behind Flate.
PDFStream gray_object() {
  PDFStream stream = stream_of("<< /Filter /FlateDecode >>", zlib_compress("wxyz"));
  stream.set_objid(5, 0);
  return stream;
}

Result<std::string> draw(ImageWriter& writer, const PDFStream& stream) {
  return writer.export_image("Im", stream, {2, 2}, 8, std::vector<std::string_view>{"G"});
}

std::string shown(const Result<std::string>& out) {
  return out ? *out : "<" + out.error().message() + ">";
}

// The bitmap a fresh export writes.
std::string fresh_bitmap() {
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  EXPECT_TRUE(writer);
  const PDFStream gray = gray_object();
  EXPECT_EQ(shown(draw(*writer, gray)), "Im_1.bmp");
  return dir.read("Im_1.bmp");
}

// What stands at the next name (Im_2.bmp) when an image drawn again is copied from Im_1.bmp, and
// at a name export writes afresh.
TEST(ExportTargets, WhatStandsAtTheNextName) {
  const std::string bitmap = fresh_bitmap();
  const std::string elsewhere_text = "a file of someone else's";
  struct Case {
    const char* what;
    std::function<void(const fs::path& at, const fs::path& earlier, const fs::path& other)> make;
    std::string result;  // the file name, or the error
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}, "Im_2.bmp"},
      {"a hard link to the earlier file",
       [](auto& at, auto& earlier, auto&) { fs::create_hard_link(earlier, at); }, "Im_2.bmp"},
      {"a symbolic link to the earlier file",
       [](auto& at, auto& earlier, auto&) { fs::create_symlink(earlier, at); }, "Im_2.bmp"},
      {"another regular file", [](auto& at, auto&, auto&) { write_text(at, "old bytes"); },
       "Im_2.bmp"},
      {"a hard link to a file elsewhere",
       [](auto& at, auto&, auto& other) { fs::create_hard_link(other, at); }, "Im_2.bmp"},
      {"a symbolic link to a file elsewhere",
       [](auto& at, auto&, auto& other) { fs::create_symlink(other, at); }, "Im_2.bmp"},
      {"a symbolic link to nothing",
       [](auto& at, auto&, auto& other) { fs::create_symlink(other.string() + "-none", at); },
       "Im_2.bmp"},
      {"a FIFO", [](auto& at, auto&, auto&) { make_fifo(at); },
       "<io error: not a regular file>"},
      {"a socket", [](auto& at, auto&, auto&) { make_socket(at); },
       "<io error: not a regular file>"},
      {"a folder", [](auto& at, auto&, auto&) { fs::create_directory(at); },
       "<io error: Is a directory>"},
  };
  const PDFStream gray = gray_object();
  // The same stream drawn again (a copy of the earlier file), or drawn once more by a writer that
  // has not written it (a fresh export).
  for (const bool copy : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (copy ? ", copying" : ", writing afresh");
      TempDir dir;
      TempDir outside;
      const fs::path other = outside.path() / "other";
      write_text(other, elsewhere_text);
      Result<ImageWriter> writer = ImageWriter::create(dir.path());
      ASSERT_TRUE(writer);
      ASSERT_EQ(shown(draw(*writer, gray)), "Im_1.bmp") << what;
      const fs::path earlier = dir.path() / "Im_1.bmp";
      const fs::path at = dir.path() / "Im_2.bmp";
      c.make(at, earlier, other);
      Result<std::string> out = [&] {
        Unblocker unblocker({at});
        Result<std::string> result =
            copy ? draw(*writer, gray) : writer->write_and_return_filename("Im", ".bmp", Bytes(
                                             bitmap.begin(), bitmap.end()));
        EXPECT_FALSE(unblocker.finish()) << what << ": the export waited";
        return result;
      }();
      EXPECT_EQ(shown(out), c.result) << what;
      if (out) {
        EXPECT_EQ(read_regular(at), bitmap) << what;
      }
      EXPECT_EQ(read_regular(earlier), bitmap) << what;
      EXPECT_EQ(read_regular(other), elsewhere_text) << what;
      EXPECT_FALSE(fs::exists(other.string() + "-none")) << what;
    }
  }
}

// What stands at the earlier file's path when the image is drawn again: a file that is still the
// one written is copied; anything else is no such file, and the image is exported afresh.
TEST(ExportTargets, WhatStandsAtTheEarlierPath) {
  const std::string bitmap = fresh_bitmap();
  struct Case {
    const char* what;
    std::function<void(const fs::path& earlier, const fs::path& aside)> make;
  };
  const Case cases[] = {
      {"the file itself", [](auto&, auto&) {}},
      {"a hard link to it",
       [](auto& earlier, auto& aside) {
         fs::create_hard_link(earlier, aside);
         fs::remove(earlier);
         fs::create_hard_link(aside, earlier);
       }},
      {"a symbolic link to it, moved aside",
       [](auto& earlier, auto& aside) {
         fs::rename(earlier, aside);
         fs::create_symlink(aside, earlier);
       }},
      {"a FIFO",
       [](auto& earlier, auto&) {
         fs::remove(earlier);
         make_fifo(earlier);
       }},
      {"a socket",
       [](auto& earlier, auto&) {
         fs::remove(earlier);
         make_socket(earlier);
       }},
      {"a folder",
       [](auto& earlier, auto&) {
         fs::remove(earlier);
         fs::create_directory(earlier);
       }},
      {"another regular file",
       [](auto& earlier, auto&) {
         fs::remove(earlier);
         write_text(earlier, "another file");
       }},
  };
  const PDFStream gray = gray_object();
  for (const Case& c : cases) {
    TempDir dir;
    TempDir outside;
    Result<ImageWriter> writer = ImageWriter::create(dir.path());
    ASSERT_TRUE(writer);
    ASSERT_EQ(shown(draw(*writer, gray)), "Im_1.bmp") << c.what;
    const fs::path earlier = dir.path() / "Im_1.bmp";
    c.make(earlier, outside.path() / "aside");
    Result<std::string> out = [&] {
      Unblocker unblocker({earlier});
      Result<std::string> result = draw(*writer, gray);
      EXPECT_FALSE(unblocker.finish()) << c.what << ": the export waited";
      return result;
    }();
    EXPECT_EQ(shown(out), "Im_2.bmp") << c.what;
    EXPECT_EQ(read_regular(dir.path() / "Im_2.bmp"), bitmap) << c.what;
  }
}

// An earlier file that shrinks once the copy has opened it (its stamp still held then) gives an
// input/output error, never a short file.
TEST(ExportTargets, AnEarlierFileCutShortIsAnError) {
  const PDFStream gray = gray_object();
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  ASSERT_TRUE(writer);
  ASSERT_EQ(shown(draw(*writer, gray)), "Im_1.bmp");
  const fs::path earlier = dir.path() / "Im_1.bmp";
  const std::optional<FileStamp> stamp = stamp_of(earlier);
  ASSERT_TRUE(stamp);
  std::optional<EarlierFile> file = EarlierFile::open(earlier, *stamp);
  ASSERT_TRUE(file);
  ASSERT_EQ(::truncate(earlier.c_str(), 100), 0);
  const Result<void> copied = file->copy_to(dir.path() / "copy.bmp");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message(), "io error: Input/output error");
  // Once shrunk, the file no longer has its stamp: it is not opened to be copied.
  EXPECT_FALSE(EarlierFile::open(earlier, *stamp));
}

}  // namespace
}  // namespace veltrin
