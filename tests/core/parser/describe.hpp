// Short text forms of tokens and objects, so tables of cases can state whole results in one line.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/objects.hpp"
#include "core/parser/parser.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin::testing {

// Bytes with printable ASCII kept and everything else as \xHH.
inline std::string show_bytes(ByteView bytes) {
  // A backslash is escaped along with control and high bytes, so every "\x" in the output is an
  // escape and never a literal backslash; for example, a backslash byte prints as \x5c and the
  // bytes 'a', 0x0A print as "a\x0a".
  std::string out;
  for (std::uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", b);
      out += buf;
    }
  }
  return out;
}

// Shortest text that reads back as the same double ("0.5", "-0", "1e+20").
inline std::string show_real(double d) {
  char buf[64];
  // std::to_chars with no format gives the shortest text that reads back to the same double, so
  // 3.0 gives "3" and 1e20 gives "1e+20"; 64 chars is more than any double needs.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

inline std::string describe(const PSToken& t) {
  switch (t.type()) {
    case PSToken::Type::Int: return std::to_string(*t.int_if());
    // The "r" prefix keeps a real apart from an integer of the same value: 3.0 shows as "r3" and
    // the integer 3 shows as "3".
    case PSToken::Type::Real: return "r" + show_real(*t.real_if());
    case PSToken::Type::Bool: return *t.bool_if() ? "true" : "false";
    case PSToken::Type::Literal: return "/" + t.literal_if()->name();
    case PSToken::Type::Keyword: return "kw:" + t.keyword_if()->debug_text();
    case PSToken::Type::String: return "(" + show_bytes(*t.string_if()) + ")";
    case PSToken::Type::Array: {
      std::string out = "[";
      for (const auto& e : *t.array_if()) {
        // A size above 1 means an element already follows the "[", so elements are separated by
        // single spaces with none before the first.
        if (out.size() > 1) out += " ";
        out += describe(e);
      }
      return out + "]";
    }
    case PSToken::Type::Dict: {
      std::vector<std::string> entries;
      for (const auto& [k, v] : *t.dict_if()) entries.push_back("/" + k + " " + describe(v));
      // Entries are sorted as whole "/key value" strings, so the text does not depend on the
      // dict's iteration order; "<</Type/Page/Kids[3 0 R]>>" reads "<</Kids [ref(3,0)] /Type
      // /Page>>".
      std::sort(entries.begin(), entries.end());
      std::string out = "<<";
      for (const auto& e : entries) out += (out.size() > 2 ? " " : "") + e;
      return out + ">>";
    }
  }
  // Reached only when the type is outside the enumerators handled above.
  return "?";
}

// This mirrors the token form for parsed objects, adding null, a bare "stream" with no contents,
// and references as ref(objid,genno).
inline std::string describe(const PDFObject& o) {
  switch (o.type()) {
    case PDFObject::Type::Null: return "null";
    case PDFObject::Type::Bool: return *o.bool_if() ? "true" : "false";
    case PDFObject::Type::Int: return std::to_string(*o.int_if());
    case PDFObject::Type::Real: return "r" + show_real(*o.real_if());
    case PDFObject::Type::Name: return "/" + *o.name_if();
    case PDFObject::Type::String: return "(" + show_bytes(*o.string_if()) + ")";
    case PDFObject::Type::Array: {
      std::string out = "[";
      for (const auto& e : *o.array_if()) {
        if (out.size() > 1) out += " ";
        out += describe(e);
      }
      return out + "]";
    }
    case PDFObject::Type::Dict: {
      std::vector<std::string> entries;
      for (const auto& [k, v] : *o.dict_if()) entries.push_back("/" + k + " " + describe(v));
      std::sort(entries.begin(), entries.end());
      std::string out = "<<";
      for (const auto& e : entries) out += (out.size() > 2 ? " " : "") + e;
      return out + ">>";
    }
    case PDFObject::Type::Stream: return "stream";
    case PDFObject::Type::Ref: {
      const auto& r = *o.ref_if();
      return "ref(" + std::to_string(r.objid) + "," + std::to_string(r.genno) + ")";
    }
  }
  return "?";
}

}  // namespace veltrin::testing
