/*
 * Builds PdfError values and renders them as text. Each factory sets the kind and fills only the
 * payload fields that kind uses: number_ for positions, code points and object numbers, text_ for
 * messages, names and paths, expected_ and got_ for type errors, and io_ for system errors.
 * message() switches on the kind and puts that payload into a fixed sentence.
 */
#include "core/error/error.hpp"

#include <cstdio>

namespace veltrin {

PdfError PdfError::token(std::uint64_t pos, std::string msg) {
  PdfError e(Kind::TokenError);
  // number_ holds the byte position for this kind, which pos() returns.
  e.number_ = pos;
  e.text_ = std::move(msg);
  return e;
}

PdfError PdfError::invalid_unicode(std::uint32_t cp) {
  PdfError e(Kind::InvalidUnicode);
  e.number_ = cp;
  return e;
}

PdfError PdfError::type_error(const char* expected, const char* got) {
  PdfError e(Kind::TypeError);
  e.expected_ = expected;
  e.got_ = got;
  return e;
}

PdfError PdfError::io(std::error_code ec) {
  PdfError e(Kind::Io);
  e.io_ = ec;
  return e;
}

PdfError PdfError::io(std::error_code ec, std::string path) {
  PdfError e(Kind::Io);
  e.io_ = ec;
  // The path goes in text_, which message() appends in quotes only when it is not empty.
  e.text_ = std::move(path);
  return e;
}

PdfError PdfError::object_not_found(std::uint32_t objid) {
  PdfError e(Kind::ObjectNotFound);
  e.number_ = objid;
  return e;
}

std::string PdfError::message() const {
  switch (kind_) {
    case Kind::TokenError:
      return "invalid token at position " + std::to_string(number_) + ": " + text_;
    case Kind::UnexpectedEof:
      return "unexpected end of input";
    case Kind::UnknownGlyph:
      return "unknown glyph name: " + text_;
    case Kind::InvalidUnicode: {
      char buf[24];
      // 24 bytes hold "0x" plus at most 8 hex digits of a 32-bit value; code point 0xD800 prints
      // as "0xd800".
      std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(number_));
      return std::string("invalid unicode codepoint: ") + buf;
    }
    case Kind::TypeError:
      return std::string("type error: expected ") + expected_ + ", got " + got_;
    case Kind::KeyError:
      return "key not found: " + text_;
    case Kind::Io:
      if (text_.empty()) return "io error: " + io_.message();
      return "io error: " + io_.message() + ": '" + text_ + "'";
    case Kind::ObjectNotFound:
      return "PDF object not found: " + std::to_string(number_);
    case Kind::NoValidXRef:
      return "no valid xref table found";
    case Kind::SyntaxError:
      return "PDF syntax error: " + text_;
    case Kind::NoPageLabels:
      return "document has no page labels";
    case Kind::NotInitialized:
      return "PDF document not initialized";
    case Kind::DecodeError:
      return "decode error: " + text_;
    case Kind::InvalidArgument:
      return "invalid argument: " + text_;
    case Kind::SaslPrepError:
      return "SASLprep: " + text_;
    case Kind::CMapNotFound:
      return "CMap not found: " + text_;
    case Kind::DestinationNotFound:
      return "named destination not found: " + text_;
    case Kind::EncryptionError:
      return "encryption error: " + text_;
  }
  // Reached only if kind_ holds a value outside the enumerators, and then the message is empty.
  return {};
}

}  // namespace veltrin
