#include "core/interp/ops/xobject.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/interp/resources.hpp"
#include "core/limits.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {

namespace {

// The first `count` entries of an array holding at least that many, when all are numbers.
bool leading_numbers(const PDFObject* object, std::size_t count, double* out) {
  const PDFArray* array = object ? object->array_if() : nullptr;
  if (array == nullptr || array->size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    auto n = (*array)[i].number_if();
    if (!n) return false;
    out[i] = *n;
  }
  return true;
}

bool xobj_debug_enabled() {
  const char* value = std::getenv("VELTRIN_DEBUG_XOBJ");
  return value != nullptr && std::string_view(value) == "1";
}

bool is_open(const InterpreterCore& core, const FormId& id) {
  return std::ranges::any_of(core.xobj_stack, [&](const OpenForm& open) { return open.id == id; });
}

// The form's own resources, else (absent, unresolvable, not a dictionary) those in force. Both
// are shared, not copied: a form drawn many times costs no copy of its dictionaries.
ResourceDicts form_resources(const InterpreterCore& core, const SharedStream& stream) {
  if (const PDFObject* entry = stream->get("Resources")) {
    if (const PDFDict* direct = entry->dict_if()) {
      return open_resources(SharedDict(stream, direct), core.doc.get());
    }
    if (entry->is_ref() && core.doc) {
      if (auto resolved = core.doc->resolve_internal_shared(*entry)) {
        if (const PDFDict* dict = (*resolved)->dict_if()) {
          return open_resources(SharedDict(std::move(*resolved), dict), core.doc.get());
        }
      }
    }
  }
  return core.resources;
}

}  // namespace

Matrix parse_matrix(const PDFObject* object) {
  double v[6];
  if (!leading_numbers(object, 6, v)) return Matrix{};
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::optional<Rect> parse_bbox(const PDFObject* object) {
  double v[4];
  if (!leading_numbers(object, 4, v)) return std::nullopt;
  return Rect{v[0], v[1], v[2], v[3]};
}

void xobj_debug(std::string_view text, std::string_view name, std::string_view suffix) {
  if (!xobj_debug_enabled()) return;
  std::string line;
  line.reserve(text.size() + name.size() + suffix.size() + 1);
  line.append(text).append(name).append(suffix).push_back('\n');
  // One write per line, so lines from pages run in parallel do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// A form read in place is known by its bytes in the file; a deciphered one, whose bytes are a
// copy made on every read, by its object number.
FormId form_id(const PDFStream& stream) {
  if (stream.objid && stream.rawdata_decrypted) {
    return FormId{PDFObjRef{*stream.objid, stream.genno.value_or(0)}};
  }
  return FormId{stream.rawdata};
}

std::optional<FormRun> prepare_form_run(InterpreterCore& core, const std::string& name,
                                        const SharedStream& shared) {
  const PDFStream& stream = *shared;
  FormId id = form_id(stream);
  if (is_open(core, id) || core.xobj_stack.size() >= limits::kMaxFormDepth ||
      core.form_runs >= limits::kMaxFormRunsPerPage) {
    xobj_debug("Skip recursive Form XObject: ", name);
    return std::nullopt;
  }
  xobj_debug("Do Form XObject: ", name);
  ++core.form_runs;
  auto bbox = parse_bbox(stream.get("BBox"));
  if (!bbox) return std::nullopt;
  const Matrix matrix = parse_matrix(stream.get("Matrix"));
  ResourceDicts resources = form_resources(core, shared);
  // The page's content budget: once spent, no form is decoded; a form that would pass it is
  // left out.
  if (core.content_bytes >= core.content_limit) {
    xobj_debug("Skip Form XObject past the page's content limit: ", name);
    return std::nullopt;
  }
  // Decoding stops one byte past what is left of the budget.
  const std::size_t room = core.content_limit - core.content_bytes;
  auto data = stream_bytes(stream, core.doc.get(),
                           std::min(room, PDFDocument::kNoOutputLimit - 1) + 1);
  if (!data) {
    xobj_debug("Do Form XObject: ", name, " decode failed");
    return std::nullopt;
  }
  if (data->size() > room) {
    core.content_bytes = core.content_limit;
    xobj_debug("Skip Form XObject past the page's content limit: ", name);
    return std::nullopt;
  }
  core.content_bytes += data->size();
  std::string suffix = " data len ";
  append_int(suffix, static_cast<std::int64_t>(data->size()));
  xobj_debug("Do Form XObject: ", name, suffix);
  return FormRun{*bbox, matrix, std::move(resources), std::move(*data), std::move(id)};
}

}  // namespace veltrin
