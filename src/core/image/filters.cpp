#include "core/image/filters.hpp"

#include <cstddef>

namespace veltrin {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The stages whose parameters describe a predictor: where a lone dictionary is meant to go.
bool predicts(std::string_view name) {
  return equals_ascii_ci(name, "FlateDecode") || equals_ascii_ci(name, "Fl") ||
         equals_ascii_ci(name, "LZWDecode") || equals_ascii_ci(name, "LZW");
}

}  // namespace

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_dct_decode(std::string_view name) {
  return equals_ascii_ci(name, "DCTDecode") || equals_ascii_ci(name, "DCT");
}
bool is_jpx_decode(std::string_view name) {
  return equals_ascii_ci(name, "JPXDecode") || equals_ascii_ci(name, "JPX");
}
bool is_jbig2_decode(std::string_view name) { return equals_ascii_ci(name, "JBIG2Decode"); }
bool is_ccitt_fax_decode(std::string_view name) {
  return equals_ascii_ci(name, "CCITTFaxDecode") || equals_ascii_ci(name, "CCF");
}

bool is_pass_through(std::string_view name) {
  return is_dct_decode(name) || is_jpx_decode(name) || is_jbig2_decode(name);
}

FilterList get_filters(const PDFStream& stream) {
  FilterList out;
  if (stream.attrs.empty()) return out;

  // Name elements keep their position even when they are not names.
  std::vector<const PDFObject*> names;
  if (const PDFObject* filter = stream.get("Filter")) {
    if (filter->is_name()) {
      names.push_back(filter);
    } else if (const PDFArray* list = filter->array_if()) {
      for (const PDFObject& element : *list) names.push_back(&element);
    }
  }
  if (names.empty()) return out;

  std::vector<const PDFDict*> params;
  if (const PDFObject* parms = stream.get("DecodeParms")) {
    if (const PDFDict* dict = parms->dict_if()) {
      params.push_back(dict);
    } else if (const PDFArray* list = parms->array_if()) {
      for (const PDFObject& element : *list) params.push_back(element.dict_if());
    }
  }

  // One dictionary for a chain: a predictor in it would otherwise also run on the still
  // encoded output of an ASCII stage in front of the compression it belongs to.
  const bool shared = params.size() == 1 && names.size() >= 2;
  bool shared_taken = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string* name = names[i]->name_if();
    if (name == nullptr) continue;
    const PDFDict* p = nullptr;
    if (shared) {
      if (!shared_taken && predicts(*name)) {
        p = params[0];
        shared_taken = true;
      } else if (is_jbig2_decode(*name)) {
        p = params[0];
      }
    } else if (i < params.size()) {
      p = params[i];
    }
    out.push_back(ImageFilter{*name, p});
  }
  return out;
}

}  // namespace veltrin
