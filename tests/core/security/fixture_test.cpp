// The handlers against files that qpdf encrypted (see tests/fixtures/encrypted/README.md): each
// file opens with its user and its owner password, its content stream deciphers to the plain
// text, and any other password is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/document/security/handler.hpp"
#include "core/document/security/handler_v2.hpp"
#include "core/document/security/handler_v5.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::hex;

// `encrypt` builds the file's /Encrypt dictionary, `id0` is its first file identifier, and
// `enciphered` holds the bytes of the content stream numbered `content_objid`, which must decipher
// to `plain`.
struct Fixture {
  const char* file;
  const char* user;
  const char* owner;
  PDFDict (*encrypt)();
  Bytes id0;
  std::uint32_t content_objid;
  Bytes enciphered;
  const char* plain;
};

// The table is built once, from the included fixture list, on the first call.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = {
#include "encrypted_fixtures.inc"
  };
  return all;
}

// Only the first file identifier is passed, as a one-element span.
Result<SecurityHandlerPtr> open(const Fixture& f, std::string_view password) {
  return create_security_handler(f.encrypt(), std::span<const Bytes>(&f.id0, 1), password);
}

// The file key, whichever handler type was built.
Bytes key_of(const PDFSecurityHandler& h) {
  // Tries each concrete handler type in turn. Any other type gives an empty key, which the
  // non-empty check in the test below then reports.
  if (auto* v2 = dynamic_cast<const PDFStandardSecurityHandlerV2*>(&h)) return v2->key();
  if (auto* v4 = dynamic_cast<const PDFStandardSecurityHandlerV4*>(&h)) return v4->key();
  if (auto* v5 = dynamic_cast<const PDFStandardSecurityHandlerV5*>(&h)) return v5->key();
  return {};
}

TEST(EncryptedFixtures, EveryFileIsPresent) {
  ASSERT_EQ(fixtures().size(), 8u);
  for (const Fixture& f : fixtures()) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VELTRIN_SOURCE_DIR) /
                                        "tests/fixtures/encrypted" / f.file))
        << f.file;
  }
}

TEST(EncryptedFixtures, UserAndOwnerPasswordsOpenAndDecipher) {
  // The stream dictionary has no /Type Metadata, so the clear-metadata exemption never applies to
  // these calls.
  const PDFDict attrs{{"Length", PDFObject::integer(48)}};
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.file);
    auto as_user = open(f, f.user);
    ASSERT_TRUE(as_user.has_value()) << as_user.error().message();
    ASSERT_NE(*as_user, nullptr);
    auto as_owner = open(f, f.owner);
    ASSERT_TRUE(as_owner.has_value()) << as_owner.error().message();
    ASSERT_NE(*as_owner, nullptr);

    const Bytes key = key_of(**as_user);
    EXPECT_FALSE(key.empty());
    // Both passwords must recover the same file key.
    EXPECT_EQ(key_of(**as_owner), key);

    const std::string plain(f.plain);
    for (const SecurityHandlerPtr& h : {*as_user, *as_owner}) {
      const Bytes out = h->decrypt_stream(f.content_objid, 0, f.enciphered, attrs);
      EXPECT_EQ(std::string(out.begin(), out.end()), plain);
    }
  }
}

// Revisions 2 and 3 give the V2 handler and revision 4 gives V4, for both RC4 and AES-128.
// Revisions 5 and 6 give V5. Key sizes are 5 bytes for 40-bit RC4, 16 for 128-bit and 32 for
// AES-256.
TEST(EncryptedFixtures, HandlerTypeAndKeySizeFollowVAndR) {
  struct Expect {
    const char* file;
    bool v2, v4, v5;
    std::size_t key_size;
  };
  const Expect expect[] = {
      {"rc4-40-r2.pdf", true, false, false, 5},
      {"rc4-128-r3.pdf", true, false, false, 16},
      {"rc4-128-r4.pdf", false, true, false, 16},
      {"aes-128-r4.pdf", false, true, false, 16},
      {"aes-128-r4-clear-metadata.pdf", false, true, false, 16},
      {"aes-256-r5.pdf", false, false, true, 32},
      {"aes-256-r6.pdf", false, false, true, 32},
      {"aes-256-r6-empty-user.pdf", false, false, true, 32},
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.file);
    const Fixture* f = nullptr;
    for (const Fixture& g : fixtures()) {
      // Linear search by file name; the loop runs to the end, so the last match would win.
      if (std::string(g.file) == e.file) f = &g;
    }
    ASSERT_NE(f, nullptr);
    auto h = open(*f, f->user);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(dynamic_cast<const PDFStandardSecurityHandlerV2*>(h->get()) != nullptr, e.v2);
    EXPECT_EQ(dynamic_cast<const PDFStandardSecurityHandlerV4*>(h->get()) != nullptr, e.v4);
    EXPECT_EQ(dynamic_cast<const PDFStandardSecurityHandlerV5*>(h->get()) != nullptr, e.v5);
    EXPECT_EQ(key_of(**h).size(), e.key_size);
  }
}

TEST(EncryptedFixtures, OtherPasswordsAreRefused) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.file);
    // Near misses: another word, a change of case, a trailing space and a doubled password.
    for (const char* wrong : {"wrong", "User", "owner ", "ownerowner"}) {
      auto h = open(f, wrong);
      ASSERT_FALSE(h.has_value()) << wrong;
      EXPECT_EQ(h.error().message(), "encryption error: Incorrect password");
    }
    // Where the user password is empty, "" is the right password, so the refusal check is skipped.
    if (std::string(f.user).empty()) continue;
    auto empty = open(f, "");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().message(), "encryption error: Incorrect password");
  }
}

TEST(EncryptedFixtures, WrongFileIdentifierBreaksOnlyTheRc4EraKeys) {
  // Revisions 2 to 4 mix the identifier into the key; revisions 5 and 6 ignore it.
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.file);
    const Bytes other_id = hex("00000000000000000000000000000000");
    // A different first identifier is given with the right user password, and only the AES-256
    // files still open.
    auto h = create_security_handler(f.encrypt(), std::span<const Bytes>(&other_id, 1), f.user);
    const bool aes256 = std::string(f.file).starts_with("aes-256");
    EXPECT_EQ(h.has_value(), aes256);
  }
}

// The loop looks for the single clear-metadata fixture and returns once it has checked it.
// Reaching the end of the loop means that fixture is absent.
TEST(EncryptedFixtures, ClearTextMetadataStreamsAreLeftAlone) {
  for (const Fixture& f : fixtures()) {
    if (std::string(f.file) != "aes-128-r4-clear-metadata.pdf") continue;
    auto h = open(f, f.user);
    ASSERT_TRUE(h.has_value());
    const auto* v4 = dynamic_cast<const PDFStandardSecurityHandlerV4*>(h->get());
    ASSERT_NE(v4, nullptr);
    EXPECT_FALSE(v4->encrypt_metadata());
    const PDFDict metadata{{"Type", PDFObject::name("Metadata")},
                           {"Subtype", PDFObject::name("XML")}};
    // A stream whose dictionary says /Type Metadata comes back unchanged.
    EXPECT_EQ((*h)->decrypt_stream(f.content_objid, 0, f.enciphered, metadata), f.enciphered);
    // The exemption is for streams: the same bytes as a string are deciphered.
    const Bytes as_string = (*h)->decrypt_string(f.content_objid, 0, f.enciphered);
    EXPECT_EQ(std::string(as_string.begin(), as_string.end()), f.plain);
    return;
  }
  FAIL() << "fixture missing";
}

// Four threads share one handler and each deciphers the stream 50 times. Each thread counts only
// into its own slot of `good`, so the counts need no locking, and every call must still give the
// plain text.
TEST(EncryptedFixtures, OneHandlerServesManyThreads) {
  const PDFDict attrs{{"Length", PDFObject::integer(48)}};
  for (const Fixture& f : fixtures()) {
    auto h = open(f, f.user);
    ASSERT_TRUE(h.has_value());
    const SecurityHandlerPtr handler = *h;
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int k = 0; k < 50; ++k) {
          const Bytes out = handler->decrypt_stream(f.content_objid, 0, f.enciphered, attrs);
          good[t] += std::string(out.begin(), out.end()) == f.plain;
        }
      });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 50) << f.file;
  }
}

}  // namespace
}  // namespace veltrin
