// Files whose only enciphered parts are their attachments: strings and streams use Identity and
// only /EFF names a crypt filter. The empty password opens them (nothing read here needs the
// key); any other password must still be right.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/security/handler.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::Aes256Spec;
using testing::Rc4Spec;

// The revision 4 and revision 6 dictionaries of user "user" and owner "owner", with their
// filter names changed by `edit`.
template <typename Edit>
std::vector<std::pair<std::string, PDFDict>> dictionaries(Edit edit) {
  std::vector<std::pair<std::string, PDFDict>> out;
  for (const char* cfm : {"V2", "AESV2"}) {
    out.emplace_back(std::string("revision 4, ") + cfm,
                     testing::make_rc4_encrypt(Rc4Spec{.v = 4, .r = 4, .cfm = cfm}));
  }
  for (std::int64_t r : {5, 6}) {
    out.emplace_back("revision " + std::to_string(r),
                     testing::make_aes256_encrypt(Aes256Spec{.r = r}));
  }
  for (auto& [what, d] : out) edit(d);
  return out;
}

const Bytes kDocId = Rc4Spec{}.docid;

bool opens(const PDFDict& d, std::string_view password) {
  return create_security_handler(d, {&kDocId, 1}, password).has_value();
}

// Sets /StmF, /StrF and /EFF to the names given; an empty name removes the entry.
std::function<void(PDFDict&)> set(std::string stmf, std::string strf, std::string eff) {
  return [=](PDFDict& d) {
    for (const auto& [key, value] : {std::pair{"StmF", stmf}, {"StrF", strf}, {"EFF", eff}}) {
      if (value.empty()) {
        d.erase(key);
      } else {
        d[key] = PDFObject::name(value);
      }
    }
  };
}

TEST(AttachmentsOnly, TheEmptyPasswordOpensAndDeciphersNothing) {
  struct Case {
    const char* what;
    std::function<void(PDFDict&)> edit;
    bool empty_opens;
  };
  const Case cases[] = {
      {"Identity streams and strings, EFF a filter", set("Identity", "Identity", "StdCF"), true},
      {"StmF and StrF absent, EFF a filter", set("", "", "StdCF"), true},
      // A filter without /CFM leaves data as it is, like Identity.
      {"a filter without a method", [](PDFDict& d) {
         set("None", "None", "StdCF")(d);
         d["CF"].dict_if()->emplace("None", PDFObject::dict(PDFDict{}));
       }, true},
      {"strings enciphered", set("Identity", "StdCF", "StdCF"), false},
      {"streams enciphered", set("StdCF", "Identity", "StdCF"), false},
      {"EFF Identity", set("Identity", "Identity", "Identity"), false},
      {"no EFF", set("Identity", "Identity", ""), false},
      {"EFF not a name", [](PDFDict& d) {
         set("Identity", "Identity", "")(d);
         d["EFF"] = PDFObject::string("StdCF");
       }, false},
  };
  const Bytes data = testing::bytes_of("0123456789abcdef0123456789abcdef-");
  for (const Case& c : cases) {
    for (const auto& [what, d] : dictionaries(c.edit)) {
      SCOPED_TRACE(std::string(c.what) + ", " + what);
      EXPECT_EQ(opens(d, ""), c.empty_opens);
      EXPECT_TRUE(opens(d, "user"));
      EXPECT_TRUE(opens(d, "owner"));
      auto wrong = create_security_handler(d, {&kDocId, 1}, "wrong");
      ASSERT_FALSE(wrong.has_value());
      EXPECT_EQ(wrong.error().message(), "encryption error: Incorrect password");
      if (!c.empty_opens) continue;
      const auto handler = *create_security_handler(d, {&kDocId, 1}, "");
      EXPECT_EQ(handler->decrypt_string(4, 0, data), data);
      EXPECT_EQ(handler->decrypt_stream(4, 0, data, PDFDict{}), data);
    }
  }
}

}  // namespace
}  // namespace veltrin
