// Whatever stands at a name export writes, or at an earlier file it copies, export neither waits
// on it nor damages another file through it: a copy never empties the file it copies from, a
// FIFO, socket or folder gives a clear error or a fresh export at once, and a name that shares
// its file with another name gets a file of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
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
using testing::write_text;
using testing::zlib_compress;

// The bytes of a regular file (its links followed), without waiting on anything else.
std::string read_regular(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return "<not a regular file>";
  return read_file(path);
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

// `text` with its "{}" (if any) replaced by `path`.
std::string with_path(std::string text, const fs::path& path) {
  if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, path.string());
  return text;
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
    std::string result;  // the file name, or the error ({} stands for the path of the name)
    // When copying, the name stays the link to the earlier file that it was.
    enum { Fresh, HardLink, SymbolicLink } copy_keeps = Fresh;
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}, "Im_2.bmp"},
      {"a hard link to the earlier file",
       [](auto& at, auto& earlier, auto&) { fs::create_hard_link(earlier, at); }, "Im_2.bmp",
       Case::HardLink},
      {"a symbolic link to the earlier file",
       [](auto& at, auto& earlier, auto&) { fs::create_symlink(earlier, at); }, "Im_2.bmp",
       Case::SymbolicLink},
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
       "<io error: not a regular file: '{}'>"},
      {"a socket", [](auto& at, auto&, auto&) { make_socket(at); },
       "<io error: not a regular file: '{}'>"},
      {"a folder", [](auto& at, auto&, auto&) { fs::create_directory(at); },
       "<io error: Is a directory: '{}'>"},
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
      EXPECT_EQ(shown(out), with_path(c.result, at)) << what;
      if (out) {
        EXPECT_EQ(read_regular(at), bitmap) << what;
        const auto keeps = copy ? c.copy_keeps : Case::Fresh;
        EXPECT_EQ(fs::is_symlink(at), keeps == Case::SymbolicLink) << what;
        EXPECT_EQ(fs::equivalent(at, earlier), keeps != Case::Fresh) << what;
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
  struct stat st{};
  ASSERT_EQ(::stat(earlier.c_str(), &st), 0);
  const FileStamp stamp = stamp_from(st);
  std::optional<EarlierFile> file = EarlierFile::open(earlier, stamp);
  ASSERT_TRUE(file);
  ASSERT_EQ(::truncate(earlier.c_str(), 100), 0);
  const Result<void> copied = file->copy_to(dir.path() / "copy.bmp");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message(), "io error: Input/output error: '" + earlier.string() + "'");
  // Nothing of the copy is left.
  EXPECT_FALSE(fs::exists(dir.path() / "copy.bmp"));
  // Once shrunk, the file no longer has its stamp: it is not opened to be copied.
  EXPECT_FALSE(EarlierFile::open(earlier, stamp));
}


std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out.push_back(kDigits[std::uint8_t(c) >> 4]);
    out.push_back(kDigits[std::uint8_t(c) & 15]);
  }
  return out;
}

// What stood at the earlier name when the image is drawn again, changed once the file was written
// (`after`) or in the moment between its writing and the end of its export (`meanwhile`), when
// the file was known by its name. Only the file export wrote is copied: a name turned into a link,
// or into another file with the same bytes, gives a fresh export, and a file of someone else's
// is never read.
TEST(ExportTargets, OnlyTheFileWrittenIsCopied) {
  // Twice hex-coded JPEG data: decoding makes 20 + 10 bytes for a 10-byte file, so a fresh export
  // is charged 20 (all it made beyond the file's 10) and a copy 10.
  const std::string jpeg = "\xFF\xD8 a jpeg.";
  const std::string secret = "secret!!!!";
  ASSERT_EQ(jpeg.size(), secret.size());
  PDFStream image = stream_of("<< /Filter [/AHx /AHx /DCT] >>", hex_of(hex_of(jpeg)));
  image.set_objid(9, 0);
  const auto draw_jpeg = [&](ImageWriter& writer) {
    return writer.export_image("Im", image, {8, 8}, 8, std::vector<std::string_view>{"RGB"});
  };
  using Change = std::function<void(const fs::path& at, const fs::path& aside,
                                    const fs::path& other)>;
  const Change none = [](auto&, auto&, auto&) {};
  const Change link_hard_again = [](auto& at, auto& aside, auto&) {
    fs::create_hard_link(at, aside);
    fs::remove(at);
    fs::create_hard_link(aside, at);
  };
  const Change symlink_to_itself = [](auto& at, auto& aside, auto&) {
    fs::rename(at, aside);
    fs::create_symlink(aside, at);
  };
  const Change symlink_to_other = [](auto& at, auto& aside, auto& other) {
    fs::rename(at, aside);
    fs::create_symlink(other, at);
  };
  const Change hard_link_to_other = [](auto& at, auto& aside, auto& other) {
    fs::rename(at, aside);
    fs::create_hard_link(other, at);
  };
  struct Case {
    const char* what;
    const Change& after;
    const Change& meanwhile;
    bool copied;
  };
  const Case cases[] = {
      {"the file itself", none, none, true},
      {"a hard link to it", link_hard_again, none, true},
      {"a symbolic link to it, moved aside", symlink_to_itself, none, false},
      {"a symbolic link to another file", symlink_to_other, none, false},
      {"a symbolic link to it, swapped in meanwhile", none, symlink_to_itself, false},
      {"a symbolic link to another file, swapped in meanwhile", none, symlink_to_other, false},
      {"a hard link to another file, swapped in meanwhile", none, hard_link_to_other, false},
  };
  for (const bool same_bytes : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (same_bytes ? ", the same bytes" : "");
      TempDir dir;
      TempDir outside;
      const fs::path at = dir.path() / "Im_1.jpg";
      const fs::path aside = outside.path() / "aside";
      const fs::path other = outside.path() / "other";
      write_text(other, same_bytes ? jpeg : secret);
      Result<ImageWriter> writer = ImageWriter::create(dir.path());
      ASSERT_TRUE(writer);
      writer->on_written([&](const fs::path& written) {
        if (written == at) c.meanwhile(at, aside, other);
      });
      ASSERT_EQ(shown(draw_jpeg(*writer)), "Im_1.jpg") << what;
      ASSERT_EQ(writer->bytes_written(), 20u) << what;
      c.after(at, aside, other);
      EXPECT_EQ(shown(draw_jpeg(*writer)), "Im_2.jpg") << what;
      EXPECT_EQ(read_regular(dir.path() / "Im_2.jpg"), jpeg) << what;
      EXPECT_EQ(writer->bytes_written(), 20u + (c.copied ? 10u : 20u)) << what;
      EXPECT_EQ(read_regular(other), same_bytes ? jpeg : secret) << what;
    }
  }
}

// Sets a limit on the size of the files the process writes, with the signal that a write past it
// raises ignored (the write fails instead), until destroyed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
  bool set_ = false;
};

// A write that fails part way (here past a file-size limit) leaves no file at the image's name:
// not at a new name, nor in place of a file that stood there (which stays as it was), nor for a
// copy; and nothing else is left in the folder. Smaller files are still written.
TEST(ExportTargets, AFailedWriteLeavesNoFile) {
  constexpr std::size_t kLimit = 2000;
  const std::string large(3000, 'L');
  const std::string small(100, 's');
  PDFStream large_jpeg = stream_of("<< /Filter /DCTDecode >>", large);
  large_jpeg.set_objid(7, 0);
  const auto draw_large = [&](ImageWriter& writer) {
    return writer.export_image("Im", large_jpeg, {8, 8}, 8, std::vector<std::string_view>{"G"});
  };
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  ASSERT_TRUE(writer);
  ASSERT_EQ(shown(draw_large(*writer)), "Im_1.jpg");  // before the limit: copied below
  write_text(dir.path() / "Im_3.jpg", "an earlier run's file");
  struct stat before{};
  ASSERT_EQ(::stat((dir.path() / "Im_3.jpg").c_str(), &before), 0);
  // A bitmap of 64 x 64 grays (5,174 bytes), written in pieces past the limit.
  const PDFStream gray = stream_of("<< >>", std::string(64 * 64, 'g'));

  std::vector<std::string> results;
  {
    FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.set());
    const auto write = [&](const std::string& data) {
      return writer->write_and_return_filename("Im", ".jpg", Bytes(data.begin(), data.end()));
    };
    results.push_back(shown(write(large)));                 // Im_2.jpg, a new name
    results.push_back(shown(write(large)));                 // Im_3.jpg, an earlier file
    results.push_back(shown(draw_large(*writer)));          // Im_4.jpg, a copy of Im_1.jpg
    results.push_back(shown(writer->export_image(           // Im_5.bmp
        "Im", gray, {64, 64}, 8, std::vector<std::string_view>{"G"})));
    results.push_back(shown(write(small)));                 // Im_6.jpg
  }
  const auto too_large = [&](const char* name) {
    return "<io error: File too large: '" + (dir.path() / name).string() + "'>";
  };
  EXPECT_EQ(results, (std::vector<std::string>{too_large("Im_2.jpg"), too_large("Im_3.jpg"),
                                               too_large("Im_4.jpg"), too_large("Im_5.bmp"),
                                               "Im_6.jpg"}));
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"Im_1.jpg", "Im_3.jpg", "Im_6.jpg"}));
  EXPECT_EQ(dir.read("Im_1.jpg"), large);
  EXPECT_EQ(dir.read("Im_3.jpg"), "an earlier run's file");
  struct stat after{};
  ASSERT_EQ(::stat((dir.path() / "Im_3.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.read("Im_6.jpg"), small);
}

}  // namespace
}  // namespace veltrin
