/*
 * Each PdfError factory is checked for the Kind it records and the message() text it builds from
 * its arguments. Every case pairs one factory call with the kind and the exact text that are
 * expected.
 */
#include "core/error/error.hpp"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

// Each kind gets at least one case. invalid_unicode gets two, so both the value past the Unicode
// range and a surrogate are covered.
TEST(PdfError, TextFormOfEveryKind) {
  struct Case {
    PdfError error;
    PdfError::Kind kind;
    const char* text;
  };
  // invalid_unicode prints the code point in lowercase hex with a 0x prefix, whatever the case of
  // its input: 1114112 gives "0x110000" and 0xDABC gives "0xdabc". The io case takes its text from
  // the std::error_code message, after the "io error: " prefix.
  const Case cases[] = {
      {PdfError::token(5, "invalid number"), PdfError::Kind::TokenError,
       "invalid token at position 5: invalid number"},
      {PdfError::unexpected_eof(), PdfError::Kind::UnexpectedEof, "unexpected end of input"},
      {PdfError::unknown_glyph("a.sc"), PdfError::Kind::UnknownGlyph, "unknown glyph name: a.sc"},
      {PdfError::invalid_unicode(1114112), PdfError::Kind::InvalidUnicode,
       "invalid unicode codepoint: 0x110000"},
      {PdfError::invalid_unicode(0xDABC), PdfError::Kind::InvalidUnicode,
       "invalid unicode codepoint: 0xdabc"},
      {PdfError::type_error("int", "real"), PdfError::Kind::TypeError,
       "type error: expected int, got real"},
      {PdfError::key_error("Root"), PdfError::Kind::KeyError, "key not found: Root"},
      {PdfError::io(std::make_error_code(std::errc::no_such_file_or_directory)),
       PdfError::Kind::Io, "io error: No such file or directory"},
      {PdfError::object_not_found(12), PdfError::Kind::ObjectNotFound, "PDF object not found: 12"},
      {PdfError::no_valid_xref(), PdfError::Kind::NoValidXRef, "no valid xref table found"},
      {PdfError::syntax("bad"), PdfError::Kind::SyntaxError, "PDF syntax error: bad"},
      {PdfError::no_page_labels(), PdfError::Kind::NoPageLabels, "document has no page labels"},
      {PdfError::not_initialized(), PdfError::Kind::NotInitialized, "PDF document not initialized"},
      {PdfError::decode("x"), PdfError::Kind::DecodeError, "decode error: x"},
      {PdfError::invalid_argument("y"), PdfError::Kind::InvalidArgument, "invalid argument: y"},
      {PdfError::saslprep("prohibited"), PdfError::Kind::SaslPrepError, "SASLprep: prohibited"},
      {PdfError::cmap_not_found("H"), PdfError::Kind::CMapNotFound, "CMap not found: H"},
      {PdfError::destination_not_found("d"), PdfError::Kind::DestinationNotFound,
       "named destination not found: d"},
      {PdfError::encryption("Incorrect password"), PdfError::Kind::EncryptionError,
       "encryption error: Incorrect password"},
  };
  // Both the kind and the text are checked for every case. A factory that builds the right text
  // but tags it with the wrong kind still fails.
  for (const auto& c : cases) {
    // Kind is compared as an enum value, so cases with matching text cannot hide a swapped kind.
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
  }
  // The eighteen kinds, in declaration order.
  EXPECT_EQ(static_cast<int>(PdfError::Kind::EncryptionError), 17);
}

}  // namespace
}  // namespace veltrin
