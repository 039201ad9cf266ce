/*
 * Checks the PDF object model: the type name reported for each variant, the typed accessors that
 * accept only their own variants and otherwise return a TypeError, and how numbers convert and
 * compare. It also checks that copying an object copies its dictionaries and stream attributes
 * while the raw stream bytes stay shared until they are replaced. sample() supplies one value of
 * each type and kAllTypes lists the types in order, so the tests can cross every accessor with
 * every type.
 */
#include "core/model/objects.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrin {
namespace {

using Type = PDFObject::Type;

// Builds one representative value per type. The final return is reached only for a Type value that
// matches no case.
PDFObject sample(Type t) {
  switch (t) {
    case Type::Null: return PDFObject::null();
    case Type::Bool: return PDFObject::boolean(true);
    case Type::Int: return PDFObject::integer(3);
    case Type::Real: return PDFObject::real(3.0);
    case Type::Name: return PDFObject::name("N");
    case Type::String: return PDFObject::string("s");
    case Type::Array: return PDFObject::array({});
    case Type::Dict: return PDFObject::dict({});
    case Type::Stream: return PDFObject::stream(PDFStream({}, Bytes{1, 2}));
    case Type::Ref: return PDFObject::ref(1, 0);
  }
  return {};
}

// The order here must match the names array in TypeNames, which is indexed in parallel.
const Type kAllTypes[] = {Type::Null, Type::Bool,   Type::Int,   Type::Real,   Type::Name,
                          Type::String, Type::Array, Type::Dict, Type::Stream, Type::Ref};

TEST(PDFObject, TypeNames) {
  const char* names[] = {"null", "bool",  "int",  "real",   "name",
                         "string", "array", "dict", "stream", "ref"};
  // The count of 10 is the length of both kAllTypes and names.
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(sample(kAllTypes[i]).type_name(), names[i]);
}

// Each accessor accepts exactly its variants and otherwise reports (expected word, type met).
TEST(PDFObject, AccessorsAcceptOnlyTheirVariants) {
  // Describes one accessor: the word it puts in its error text, a test for success, a way to fetch
  // the error, and the types it accepts.
  struct Accessor {
    const char* word;
    bool (*ok)(const PDFObject&);
    std::optional<PdfError> (*err)(const PDFObject&);
    std::vector<Type> accepts;
  };
// Wraps an accessor name into two lambdas. One reports success and the other pulls the PdfError
// out of the failed result, so every accessor can be driven through the same table.
#define ACCESSOR(word, fn, ...)                                                        \
  Accessor {                                                                           \
    word, [](const PDFObject& o) { return o.fn().has_value(); },                       \
        [](const PDFObject& o) -> std::optional<PdfError> {                            \
          auto r = o.fn();                                                             \
          if (r) return std::nullopt;                                                  \
          return r.error();                                                            \
        },                                                                             \
    { __VA_ARGS__ }                                                                    \
  }
  const Accessor accessors[] = {
      ACCESSOR("bool", as_bool, Type::Bool),
      ACCESSOR("int", as_int, Type::Int),
      ACCESSOR("number", as_num, Type::Int, Type::Real),
      ACCESSOR("name", as_name, Type::Name),
      ACCESSOR("string", as_string, Type::String),
      ACCESSOR("array", as_array, Type::Array),
      ACCESSOR("dict", as_dict, Type::Dict),
      ACCESSOR("stream", as_stream, Type::Stream),
      ACCESSOR("ref", as_ref, Type::Ref),
  };
#undef ACCESSOR
  // Crosses all nine accessors with all ten types, 90 pairs in total. A failing pair names the
  // accessor word and the type it met.
  for (const auto& a : accessors) {
    for (Type t : kAllTypes) {
      const PDFObject o = sample(t);
      // A type is accepted only if it is listed for that accessor. For "number" the list is Int
      // and Real, so every other type must fail.
      const bool accepted = std::find(a.accepts.begin(), a.accepts.end(), t) != a.accepts.end();
      EXPECT_EQ(a.ok(o), accepted) << a.word << " on " << o.type_name();
      if (!accepted) {
        auto e = a.err(o);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind(), PdfError::Kind::TypeError);
        // The rejection text is assembled from the accessor word and the met type's name, e.g.
        // "type error: expected number, got name".
        EXPECT_EQ(e->message(), std::string("type error: expected ") + a.word + ", got " +
                                    o.type_name());
      }
    }
  }
}

TEST(PDFObject, NumericConversions) {
  // as_num widens an Int to a double.
  EXPECT_EQ(*PDFObject::integer(3).as_num(), 3.0);
  // 2^53 + 1 rounds to the nearest double, ties to even.
  EXPECT_EQ(*PDFObject::integer((1LL << 53) + 1).as_num(), 9007199254740992.0);
  // as_int does not convert in the other direction: a Real fails even when its value is whole.
  EXPECT_EQ(PDFObject::real(3.0).as_int().error().message(), "type error: expected int, got real");
}

// A copy owns its own dictionaries and stream attributes, but the stream's raw bytes keep one
// shared owner until one side replaces them.
TEST(PDFObject, CopyIsDeepButSharesStreamBytes) {
  PDFDict attrs;
  attrs.emplace("Length", PDFObject::integer(2));
  PDFStream s(attrs, Bytes{7, 8});
  s.set_objid(4, 0);
  PDFDict outer;
  outer.emplace("S", PDFObject::stream(std::move(s)));
  outer.emplace("A", PDFObject::array({PDFObject::name("x")}));
  const PDFObject original = PDFObject::dict(std::move(outer));

  PDFObject copy = original;
  EXPECT_EQ(copy, original);
  auto* copy_stream = copy.dict_if()->find("S")->second.stream_if();
  const auto* orig_stream = original.dict_if()->find("S")->second.stream_if();
  // The copied stream is a separate object, not an alias of the original's stream.
  ASSERT_NE(copy_stream, orig_stream);
  // The raw bytes are still shared by the two streams right after the copy.
  EXPECT_TRUE(copy_stream->rawdata.shares_owner_with(orig_stream->rawdata));

  // Adding an attribute to the copy leaves the original's single Length entry alone.
  copy_stream->attrs.emplace("Filter", PDFObject::name("FlateDecode"));
  EXPECT_EQ(orig_stream->attrs.size(), 1u);

  copy_stream->data = Bytes{1};
  // Replacing the raw bytes with decrypted ones marks the copy decrypted, drops any decoded data
  // and detaches it from the shared bytes. The original stays undecrypted and still reads 7 first.
  copy_stream->set_rawdata_decrypted(Bytes{9});
  EXPECT_TRUE(copy_stream->rawdata_decrypted);
  EXPECT_FALSE(copy_stream->data.has_value());
  EXPECT_FALSE(orig_stream->rawdata_decrypted);
  EXPECT_EQ(orig_stream->get_rawdata()[0], 7);
  EXPECT_FALSE(copy_stream->rawdata.shares_owner_with(orig_stream->rawdata));
}

// Covers key lookup on stream attributes and the fallback from decoded to raw data.
TEST(PDFStream, Accessors) {
  PDFDict attrs;
  attrs.emplace("F", PDFObject::name("Short"));
  attrs.emplace("DecodeParms", PDFObject::ref(3, 0));
  PDFStream s(std::move(attrs), Bytes{1, 2, 3});
  EXPECT_EQ(s.get("Missing"), nullptr);
  EXPECT_TRUE(s.get("DecodeParms")->is_ref());  // no resolution
  // get_any tries its keys in list order and returns the first one present: "Filter" is absent, so
  // "F" answers.
  EXPECT_EQ(*s.get_any({"Filter", "F"})->name_if(), "Short");
  EXPECT_EQ(s.get_any({"X", "Y"}), nullptr);
  EXPECT_EQ(s.get_data().size(), 3u);  // raw bytes while nothing is decoded
  s.data = Bytes{9};
  // Once data is set, get_data returns it while get_rawdata keeps the original three bytes.
  EXPECT_EQ(s.get_data().size(), 1u);
  EXPECT_EQ(s.get_rawdata().size(), 3u);
}

// Reals compare by double equality, so 0.0 equals -0.0 and NaN differs from itself. An Int never
// equals a Real of the same value.
TEST(PDFObject, RealsCompareAsDoubles) {
  EXPECT_EQ(PDFObject::real(0.0), PDFObject::real(-0.0));
  EXPECT_NE(PDFObject::real(NAN), PDFObject::real(NAN));
  EXPECT_NE(PDFObject::integer(1), PDFObject::real(1.0));
}

}  // namespace
}  // namespace veltrin
