// A file being written is known by what it is, never by the name it goes by: whatever someone
// else puts at that name meanwhile is neither removed when the write is given up nor vouched for
// when it is committed.
#include "core/image/file_out.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "image_support.hpp"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_text;

constexpr std::string_view kWritten = "the bytes being written";
constexpr std::string_view kOther = "someone else's file, of another size";
constexpr std::string_view kEarlier = "an earlier file";

struct stat stat_of(const fs::path& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Where a file for `at` is being written: `at` itself, or the hidden name beside an earlier file
// at `at`.
fs::path being_written(const TempDir& dir, const fs::path& at) {
  const std::string hidden = "." + at.filename().string() + ".";
  for (const std::string& name : dir.names()) {
    if (name.starts_with(hidden) && name.ends_with(".part")) return dir.path() / name;
  }
  return at;
}

// What happens to the name of a file being written, before the file is given up or committed.
using Change = std::function<void(const fs::path& name, const fs::path& moved)>;

const Change kUnchanged = [](const fs::path&, const fs::path&) {};
const Change kMovedAway = [](const fs::path& name, const fs::path& moved) {
  fs::rename(name, moved);
};
const Change kMovedAwayAndTaken = [](const fs::path& name, const fs::path& moved) {
  fs::rename(name, moved);
  write_text(name, kOther);
};
const Change kRemovedAndTaken = [](const fs::path& name, const fs::path&) {
  fs::remove(name);
  write_text(name, kOther);
};

// A new name, or one where an earlier file stands (the file is then written aside).
struct Target {
  const char* what;
  bool earlier;
};
constexpr Target kTargets[] = {{"a new name", false}, {"over an earlier file", true}};

// A write given up uncommitted removes the file it made, and only while its name still shows that
// file: a file moved away keeps its bytes, and another file put at the name stays.
TEST(OutFile, AWriteGivenUpRemovesOnlyTheFileItMade) {
  struct Case {
    const char* what;
    const Change& change;
    bool moves;  // the file being written is moved away
    bool taken;  // another file stands at its name afterwards
  };
  const Case cases[] = {
      {"unchanged", kUnchanged, false, false},
      {"moved away", kMovedAway, true, false},
      {"moved away, its name taken by another file", kMovedAwayAndTaken, true, true},
      {"removed, its name taken by another file", kRemovedAndTaken, false, true},
  };
  for (const Target& target : kTargets) {
    for (const Case& c : cases) {
      const std::string what = std::string(target.what) + ", " + c.what;
      TempDir dir;
      TempDir outside;
      const fs::path at = dir.path() / "Im_1.bmp";
      const fs::path moved = outside.path() / "moved";
      if (target.earlier) write_text(at, kEarlier);
      const ino_t earlier_inode = target.earlier ? stat_of(at).st_ino : 0;
      fs::path name;
      {
        Result<OutFile> file = OutFile::create(at);
        ASSERT_TRUE(file) << what;
        ASSERT_TRUE(file->write_all(as_bytes(kWritten))) << what;
        name = being_written(dir, at);
        ASSERT_EQ(name == at, !target.earlier) << what;
        c.change(name, moved);
      }
      if (c.taken) {
        EXPECT_EQ(read_file(name), kOther) << what;
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << what;
      }
      if (c.moves) {
        EXPECT_EQ(read_file(moved), kWritten) << what;
      }
      if (target.earlier) {
        EXPECT_EQ(read_file(at), kEarlier) << what;
        EXPECT_EQ(stat_of(at).st_ino, earlier_inode) << what;
      }
    }
  }
}

// The stamp a commit returns is that of the file written, read from its descriptor: another file
// put at its name before the commit is not taken for it.
TEST(OutFile, TheStampIsTheWrittenFiles) {
  for (const Target& target : kTargets) {
    for (const bool taken : {false, true}) {
      const std::string what =
          std::string(target.what) + (taken ? ", its name taken by another file" : "");
      TempDir dir;
      TempDir outside;
      const fs::path at = dir.path() / "Im_1.bmp";
      const fs::path moved = outside.path() / "moved";
      if (target.earlier) write_text(at, kEarlier);
      Result<OutFile> file = OutFile::create(at);
      ASSERT_TRUE(file) << what;
      ASSERT_TRUE(file->write_all(as_bytes(kWritten))) << what;
      if (taken) kMovedAwayAndTaken(being_written(dir, at), moved);
      const Result<FileStamp> stamp = file->commit();
      ASSERT_TRUE(stamp) << what;
      // The file written, wherever it now is.
      const fs::path written = taken ? moved : at;
      EXPECT_EQ(read_file(written), kWritten) << what;
      EXPECT_EQ(*stamp, stamp_from(stat_of(written))) << what;
      EXPECT_EQ(stamp->size, kWritten.size()) << what;
    }
  }
}

}  // namespace
}  // namespace veltrin
