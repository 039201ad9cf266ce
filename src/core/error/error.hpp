// The one error type of the core and the result type every fallible operation returns.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>
#include <utility>

namespace veltrin {

class PdfError {
 public:
  // Declaration order is part of the contract: callers switch on it.
  enum class Kind : std::uint8_t {
    TokenError,
    UnexpectedEof,
    UnknownGlyph,
    InvalidUnicode,
    TypeError,
    KeyError,
    Io,
    ObjectNotFound,
    NoValidXRef,
    SyntaxError,
    NoPageLabels,
    NotInitialized,
    DecodeError,
    InvalidArgument,
    SaslPrepError,
    CMapNotFound,
    DestinationNotFound,
    EncryptionError,
  };

  static PdfError token(std::uint64_t pos, std::string msg);
  static PdfError unexpected_eof() { return PdfError(Kind::UnexpectedEof); }
  static PdfError unknown_glyph(std::string name) { return text_kind(Kind::UnknownGlyph, name); }
  static PdfError invalid_unicode(std::uint32_t cp);
  // `expected` and `got` are static words (accessor words and type names), never built text.
  static PdfError type_error(const char* expected, const char* got);
  static PdfError key_error(std::string key) { return text_kind(Kind::KeyError, std::move(key)); }
  static PdfError io(std::error_code ec);
  // An Io error about one file, which its message names.
  static PdfError io(std::error_code ec, std::string path);
  static PdfError object_not_found(std::uint32_t objid);
  static PdfError no_valid_xref() { return PdfError(Kind::NoValidXRef); }
  static PdfError syntax(std::string msg) { return text_kind(Kind::SyntaxError, std::move(msg)); }
  static PdfError no_page_labels() { return PdfError(Kind::NoPageLabels); }
  static PdfError not_initialized() { return PdfError(Kind::NotInitialized); }
  static PdfError decode(std::string msg) { return text_kind(Kind::DecodeError, std::move(msg)); }
  static PdfError invalid_argument(std::string msg) {
    return text_kind(Kind::InvalidArgument, std::move(msg));
  }
  static PdfError saslprep(std::string msg) {
    return text_kind(Kind::SaslPrepError, std::move(msg));
  }
  static PdfError cmap_not_found(std::string name) {
    return text_kind(Kind::CMapNotFound, std::move(name));
  }
  static PdfError destination_not_found(std::string name) {
    return text_kind(Kind::DestinationNotFound, std::move(name));
  }
  static PdfError encryption(std::string msg) {
    return text_kind(Kind::EncryptionError, std::move(msg));
  }

  Kind kind() const { return kind_; }
  // Payloads; each is meaningful only for the kinds that carry it.
  std::uint64_t pos() const { return number_; }        // TokenError
  std::uint32_t code() const {                         // InvalidUnicode, ObjectNotFound
    return static_cast<std::uint32_t>(number_);
  }
  const std::string& text() const { return text_; }    // every kind with a text payload
                                                       // (Io: the file's path, or empty)
  const char* expected() const { return expected_; }   // TypeError
  const char* got() const { return got_; }             // TypeError
  const std::error_code& io_error() const { return io_; }

  // The fixed text form of the kind, with its payload filled in.
  std::string message() const;

  bool operator==(const PdfError& other) const = default;

 private:
  explicit PdfError(Kind kind) : kind_(kind) {}
  static PdfError text_kind(Kind kind, std::string text) {
    PdfError e(kind);
    e.text_ = std::move(text);
    return e;
  }

  Kind kind_;
  std::uint64_t number_ = 0;
  std::string text_;
  const char* expected_ = "";
  const char* got_ = "";
  std::error_code io_;
};

template <typename T>
using Result = std::expected<T, PdfError>;

// `return fail(PdfError::...)` from any function returning a Result.
inline std::unexpected<PdfError> fail(PdfError e) { return std::unexpected<PdfError>(std::move(e)); }

}  // namespace veltrin
