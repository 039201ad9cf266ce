// Stream decoding as the document reads streams: deciphering when still needed, Flate when the
// filter is exactly FlateDecode, then PNG predictors. Other filters are left undone.
#include "core/codec/flate.hpp"
#include "core/codec/predictor.hpp"
#include "core/document/catalog.hpp"

namespace veltrin {

namespace {

bool is_flate_name(const PDFObject& obj) {
  return obj.name_if() != nullptr && *obj.name_if() == "FlateDecode";
}

std::uint64_t param_or(const PDFDict& parms, std::string_view key, std::int64_t fallback) {
  const PDFObject* v = dict_get(parms, key);
  const std::int64_t* i = v ? v->int_if() : nullptr;
  // Negative values read as unsigned, as the sizes they stand for.
  return static_cast<std::uint64_t>(i ? *i : fallback);
}

}  // namespace

Result<Bytes> PDFDocument::decode_stream(const PDFStream& stream) const {
  return decode_stream_with_objid(stream, stream.objid.value_or(0),
                                  static_cast<std::uint16_t>(stream.genno.value_or(0)));
}

Result<Bytes> PDFDocument::decode_stream_with_objid(const PDFStream& stream, std::uint32_t objid,
                                                    std::uint16_t genno) const {
  if (!stream.rawdata_decrypted && security_handler_) {
    const Bytes plain =
        security_handler_->decrypt_stream(objid, genno, stream.rawdata, stream.attrs);
    return apply_filters(plain, stream);
  }
  return apply_filters(stream.rawdata, stream);
}

Result<Bytes> PDFDocument::apply_filters(ByteView data, const PDFStream& stream) const {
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

  Bytes out;
  const auto filter = resolved_entry("Filter");
  const bool flate = filter && (is_flate_name(*filter) ||
                                (filter->array_if() && filter->array_if()->size() == 1 &&
                                 is_flate_name(filter->array_if()->front())));
  if (flate) {
    out = flate_decode(data);
  } else {
    out.assign(data.begin(), data.end());
  }

  const auto parms_value = resolved_entry("DecodeParms");
  if (!parms_value) return out;
  const PDFDict* parms = parms_value->dict_if();
  if (parms == nullptr && parms_value->array_if() && !parms_value->array_if()->empty()) {
    parms = parms_value->array_if()->front().dict_if();
  }
  if (parms == nullptr) return out;
  if (param_or(*parms, "Predictor", 1) < 10) return out;
  return apply_png_predictor(out, param_or(*parms, "Columns", 1), param_or(*parms, "Colors", 1),
                             param_or(*parms, "BitsPerComponent", 8));
}

}  // namespace veltrin
