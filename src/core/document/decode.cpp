// Stream decoding as the document reads streams: deciphering when still needed, then the
// general-purpose filters. A filter chain made only of Flate, LZW, ASCII85, ASCIIHex and
// RunLength is undone in order (PNG predictors after Flate and LZW); a chain naming anything
// else (image codecs, Crypt, unknown names) is handed back undecoded, since image export
// decodes those from the raw bytes.
#include <optional>
#include <vector>

#include "core/codec/ascii85.hpp"
#include "core/codec/asciihex.hpp"
#include "core/codec/flate.hpp"
#include "core/codec/lzw.hpp"
#include "core/codec/predictor.hpp"
#include "core/codec/runlength.hpp"
#include "core/document/catalog.hpp"
#include "core/limits.hpp"

namespace veltrin {

namespace {

enum class ChainFilter { Flate, LZW, ASCII85, ASCIIHex, RunLength };

std::optional<ChainFilter> chain_filter(const PDFObject& obj) {
  const std::string* name = obj.name_if();
  if (name == nullptr) return std::nullopt;
  if (*name == "FlateDecode" || *name == "Fl") return ChainFilter::Flate;
  if (*name == "LZWDecode" || *name == "LZW") return ChainFilter::LZW;
  if (*name == "ASCII85Decode" || *name == "A85") return ChainFilter::ASCII85;
  if (*name == "ASCIIHexDecode" || *name == "AHx") return ChainFilter::ASCIIHex;
  if (*name == "RunLengthDecode" || *name == "RL") return ChainFilter::RunLength;
  return std::nullopt;
}

// The filters in order when every one of them is decoded here; nothing otherwise.
std::optional<std::vector<ChainFilter>> decodable_chain(const PDFObject& filter) {
  std::vector<ChainFilter> chain;
  if (const PDFArray* names = filter.array_if()) {
    for (const PDFObject& name : *names) {
      const auto f = chain_filter(name);
      if (!f) return std::nullopt;
      chain.push_back(*f);
    }
  } else if (const auto f = chain_filter(filter)) {
    chain.push_back(*f);
  }
  if (chain.empty()) return std::nullopt;
  return chain;
}

std::int64_t int_param(const PDFDict& parms, std::string_view key, std::int64_t fallback) {
  const PDFObject* v = dict_get(parms, key);
  const std::int64_t* i = v ? v->int_if() : nullptr;
  return i ? *i : fallback;
}

// Negative values read as unsigned, as the sizes they stand for.
std::uint64_t size_param(const PDFDict& parms, std::string_view key, std::int64_t fallback) {
  return static_cast<std::uint64_t>(int_param(parms, key, fallback));
}

Bytes undo_png_predictor(Bytes data, const PDFDict* parms) {
  if (parms == nullptr || size_param(*parms, "Predictor", 1) < 10) return data;
  return apply_png_predictor(data, size_param(*parms, "Columns", 1),
                             size_param(*parms, "Colors", 1),
                             size_param(*parms, "BitsPerComponent", 8));
}

// The simple decoders stop one byte past the ceiling; the document cuts there, as Flate does.
Bytes at_ceiling(Result<Bytes> decoded, std::size_t ceiling) {
  Bytes out = std::move(decoded).value_or(Bytes{});
  if (out.size() > ceiling) out.resize(ceiling);
  return out;
}

Bytes decode_step(ChainFilter filter, ByteView data, const PDFDict* parms, std::size_t ceiling) {
  switch (filter) {
    case ChainFilter::Flate:
      return undo_png_predictor(flate_decode(data, ceiling), parms);
    case ChainFilter::LZW: {
      // Cut to the low 32 bits like any other filter reading EarlyChange.
      const auto early = static_cast<std::int32_t>(
          static_cast<std::uint32_t>(parms ? int_param(*parms, "EarlyChange", 1) : 1));
      return undo_png_predictor(
          at_ceiling(lzwdecode_with_earlychange(data, early, ceiling), ceiling), parms);
    }
    case ChainFilter::ASCII85:
      return at_ceiling(ascii85decode(data, ceiling), ceiling);
    case ChainFilter::ASCIIHex:
      return at_ceiling(asciihexdecode(data, ceiling), ceiling);
    case ChainFilter::RunLength:
      return at_ceiling(rldecode(data, ceiling), ceiling);
  }
  return Bytes(data.begin(), data.end());
}

}  // namespace

Result<Bytes> PDFDocument::decode_stream(const PDFStream& stream, std::size_t max_out) const {
  return decode_stream_with_objid(stream, stream.objid.value_or(0),
                                  static_cast<std::uint16_t>(stream.genno.value_or(0)), max_out);
}

Result<Bytes> PDFDocument::decode_stream_with_objid(const PDFStream& stream, std::uint32_t objid,
                                                    std::uint16_t genno,
                                                    std::size_t max_out) const {
  if (!stream.rawdata_decrypted && security_handler_) {
    const Bytes plain =
        security_handler_->decrypt_stream(objid, genno, stream.rawdata, stream.attrs);
    return apply_filters(plain, stream, max_out);
  }
  return apply_filters(stream.rawdata, stream, max_out);
}

Result<Bytes> PDFDocument::apply_filters(ByteView data, const PDFStream& stream,
                                         std::size_t max_out) const {
  // The entry resolved, and an array's elements one by one; whatever fails stands for itself.
  auto resolved_entry = [&](std::string_view key) -> std::optional<PDFObject> {
    const PDFObject* stored = stream.get(key);
    if (stored == nullptr) return std::nullopt;
    auto resolved = resolve_internal(*stored);
    PDFObject value = resolved ? std::move(*resolved) : *stored;
    if (PDFArray* elements = value.array_if()) {
      for (PDFObject& element : *elements) {
        if (auto r = resolve_internal(element)) element = std::move(*r);
      }
    }
    return value;
  };

  const auto filter = resolved_entry("Filter");
  const auto chain = filter ? decodable_chain(*filter) : std::nullopt;
  const auto parms_value = resolved_entry("DecodeParms");
  const PDFArray* parms_array = parms_value ? parms_value->array_if() : nullptr;
  const PDFDict* parms_dict = parms_value ? parms_value->dict_if() : nullptr;

  if (!chain) {
    // Undecoded bytes, yet PNG predictors are still undone with the first parameters.
    if (parms_dict == nullptr && parms_array != nullptr && !parms_array->empty()) {
      parms_dict = parms_array->front().dict_if();
    }
    Bytes out = undo_png_predictor(Bytes(data.begin(), data.end()), parms_dict);
    if (out.size() > max_out) out.resize(max_out);
    return out;
  }

  // The first filter reads the raw bytes where they are; each later one its predecessor's output.
  Bytes out;
  ByteView current = data;
  for (std::size_t i = 0; i < chain->size(); ++i) {
    // Filter i takes element i of an array; a lone dictionary serves every filter, as it does
    // when image export reads the same chain.
    const PDFDict* parms = parms_dict;
    if (parms_array != nullptr) {
      parms = i < parms_array->size() ? (*parms_array)[i].dict_if() : nullptr;
    }
    // Only the last step works to the caller's ceiling: earlier ones hand on encoded data, and
    // a PNG predictor after it takes a byte per row away, so then it decodes in full too.
    const bool last = i + 1 == chain->size() &&
                      (parms == nullptr || size_param(*parms, "Predictor", 1) < 10);
    out = decode_step((*chain)[i], current, parms,
                      last ? std::min(max_out, limits::kMaxDecodedStreamSize)
                           : limits::kMaxDecodedStreamSize);
    current = out;
  }
  if (out.size() > max_out) out.resize(max_out);
  return out;
}

}  // namespace veltrin
