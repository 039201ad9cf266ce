/*
 * Records one page at a time into the arena. begin_page opens the page container; a figure parks
 * the open container on stack_ and becomes current itself, and end_figure appends it to the parked
 * one, so each record lands in whatever container is current. Characters, paths and images each
 * take one of the page's record slots. Marked-content tags form a stack whose top supplies each
 * glyph style's MCID and tag, and per-page memos skip repeated interning.
 */
#include "core/converter/layout_analyzer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/layout/analysis/record_layout.hpp"
#include "core/layout/materialize.hpp"
#include "core/limits.hpp"
#include "core/utils/fatal.hpp"
#include "core/utils/matrix.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {

PDFLayoutAnalyzer::PDFLayoutAnalyzer(std::optional<LAParams> laparams, std::int32_t pageno,
                                     PageArena& arena, SharedImageWriter image_writer)
    : pageno_(pageno),
      laparams_(std::move(laparams)),
      image_writer_(std::move(image_writer)),
      arena_(arena) {}

void PDFLayoutAnalyzer::begin_page(const Rect& mediabox, const Matrix& ctm) {
  const Rect box = apply_matrix_rect(ctm, mediabox);
  // Only per-page state is emptied, so no memo carries a key from an earlier page; stack_,
  // figure_stack_ and pageno_ are left as they are.
  marked_content_stack_.clear();
  font_texts_.clear();
  style_fontname_ = {};
  style_ncs_ = {};
  style_scs_ = {};
  style_ncolor_ = {};
  style_scolor_ = {};
  page_records_ = 0;
  page_path_segments_ = 0;
  // The size is the absolute extent, so a box mapped to x0 = 612, x1 = 0 still gives a width of
  // 612, and the origin is 0, 0.
  cur_item_.emplace(ArenaContainer{
      Rect{0.0, 0.0, std::fabs(box.x0 - box.x1), std::fabs(box.y0 - box.y1)},
      BumpList<ArenaItem>(arena_.bump())});
}

std::optional<ArenaPage> PDFLayoutAnalyzer::end_page_arena() {
  if (!stack_.empty()) fatal_error("stack not empty");
  // Without begin_page, or once this page has been taken, there is nothing to hand out.
  if (!cur_item_) return std::nullopt;
  ArenaContainer container = std::move(*cur_item_);
  cur_item_.reset();
  ArenaPage page(arena_.bump(), pageno_, container.bbox, 0.0);
  page.items = std::move(container.items);
  // Held at the largest id rather than wrapping round to negative ones.
  if (pageno_ < std::numeric_limits<std::int32_t>::max()) ++pageno_;
  return page;
}

std::optional<LTPage> PDFLayoutAnalyzer::end_page() {
  std::optional<ArenaPage> records = end_page_arena();
  if (!records) return std::nullopt;
  // Without layout parameters the records become items as they stand; otherwise analysis runs,
  // with keep_groups_ deciding whether the group hierarchy is kept.
  if (!laparams_) return records->materialize(arena_);
  return analysed_page(*records, arena_, *laparams_, keep_groups_);
}

void PDFLayoutAnalyzer::begin_figure(std::string_view name, const Rect& bbox,
                                     const Matrix& matrix) {
  // The open container is parked so that the figure's records collect apart; end_figure appends
  // them to it.
  if (cur_item_) {
    stack_.push_back(std::move(*cur_item_));
    cur_item_.reset();
  }
  const Matrix combined = mult_matrix(matrix, ctm_);
  // The numbers are an origin, a width and a height.
  const Rect rect{bbox.x0, bbox.y0, bbox.x0 + bbox.x1, bbox.y0 + bbox.y1};
  // The state keeps the four numbers as given, while the container's box is the rectangle mapped
  // through the combined matrix.
  figure_stack_.push_back(
      FigureState{arena_.intern(name), FormRect{bbox.x0, bbox.y0, bbox.x1, bbox.y1}, combined});
  cur_item_.emplace(
      ArenaContainer{apply_matrix_rect(combined, rect), BumpList<ArenaItem>(arena_.bump())});
}

void PDFLayoutAnalyzer::end_figure() {
  if (!cur_item_) return;
  ArenaContainer figure = std::move(*cur_item_);
  cur_item_.reset();
  if (figure_stack_.empty()) return;
  const FigureState state = figure_stack_.back();
  figure_stack_.pop_back();
  if (stack_.empty()) return;
  ArenaContainer parent = std::move(stack_.back());
  stack_.pop_back();
  // On a full page an empty figure (an image dropped for want of room) is left out too.
  if (!figure.items.empty() || page_records_ < limits::kMaxPageRecords) {
    parent.items.push_back(
        ArenaFigure{state.name, state.bbox, state.matrix, std::move(figure.items)});
  }
  cur_item_.emplace(std::move(parent));
}

namespace {

// Integers are taken modulo 2^32, as a 32-bit field would store them.
std::optional<std::int32_t> int32_of(const PDFObject* obj) {
  if (obj == nullptr) return std::nullopt;
  const std::int64_t* value = obj->int_if();
  if (value == nullptr) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// The bits per component the export goes by: the number the file gives, held to 32 bits without
// wrapping, so that a depth such as 2^32 + 1 stays an unusual one instead of the 1 that the
// record's modulo-2^32 value makes of it.
std::int32_t export_bits(const PDFStream& stream) {
  const PDFObject* obj = stream.get_any({"BitsPerComponent", "BPC"});
  const std::int64_t* value = obj != nullptr ? obj->int_if() : nullptr;
  // A missing or non-integer depth counts as 1; 2^32 + 1 clamps to 2147483647 here, while int32_of
  // makes it 1.
  if (value == nullptr) return 1;
  return std::int32_t(std::clamp<std::int64_t>(*value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void PDFLayoutAnalyzer::render_image(std::string_view name, const PDFStream& stream) {
  // With stack_ empty the page itself is current, so an image outside any figure is neither
  // recorded nor exported.
  if (stack_.empty()) return;
  // cur_item_ is checked first so that no slot is counted when there is nowhere to put the image.
  if (!cur_item_ || !take_record_slot()) return;
  const ImageSrcSize srcsize{int32_of(stream.get_any({"Width", "W"})),
                             int32_of(stream.get_any({"Height", "H"}))};
  const PDFObject* mask = stream.get_any({"ImageMask", "IM"});
  // Only a boolean true makes a mask; a missing or non-boolean entry counts as false.
  const bool imagemask = mask != nullptr && mask->bool_if() != nullptr && *mask->bool_if();
  const std::int32_t bits = int32_of(stream.get_any({"BitsPerComponent", "BPC"})).value_or(1);
  BumpList<StrKey> colorspace(arena_.bump());
  // A single name gives one entry, an array gives its name elements in order with others skipped,
  // and anything else leaves the list empty.
  if (const PDFObject* cs = stream.get_any({"ColorSpace", "CS"})) {
    if (const std::string* single = cs->name_if()) {
      colorspace.push_back(arena_.intern(*single));
    } else if (const PDFArray* list = cs->array_if()) {
      for (const PDFObject& element : *list) {
        if (const std::string* n = element.name_if()) colorspace.push_back(arena_.intern(*n));
      }
    }
  }
  // The writer gets the colour space as strings resolved back from the interned keys.
  if (image_writer_) {
    std::vector<std::string_view> names;
    names.reserve(colorspace.size());
    for (StrKey key : colorspace) names.push_back(arena_.resolve(key));
    (void)image_writer_.export_image(name, stream, srcsize, export_bits(stream), names);
  }
  // The image takes the figure container's box, so its placement is whatever begin_figure
  // computed.
  cur_item_->items.push_back(ArenaImage{arena_.intern(name), cur_item_->bbox, srcsize, imagemask,
                                        bits, std::move(colorspace)});
}

void PDFLayoutAnalyzer::begin_tag(const PSLiteral& tag, const PDFStackDict* props) {
  std::optional<std::int32_t> mcid;
  if (props != nullptr) {
    if (auto it = props->find(std::string_view("MCID")); it != props->end()) {
      if (const std::int64_t* value = it->second.int_if()) {
        mcid = static_cast<std::int32_t>(*value);
      }
    }
  }
  // A sequence without an integer MCID inherits the enclosing one: inside MCID 3, such a sequence
  // carries 3, while one with MCID 5 carries 5.
  const std::optional<std::int32_t> effective = mcid ? mcid : current_mcid();
  marked_content_stack_.push_back(MarkedContentState{arena_.intern(tag.name()), mcid, effective});
}

void PDFLayoutAnalyzer::end_tag() {
  if (!marked_content_stack_.empty()) marked_content_stack_.pop_back();
}

std::optional<std::int32_t> PDFLayoutAnalyzer::current_mcid() const {
  if (marked_content_stack_.empty()) return std::nullopt;
  return marked_content_stack_.back().effective_mcid;
}

std::optional<StrKey> PDFLayoutAnalyzer::current_tag() const {
  if (marked_content_stack_.empty()) return std::nullopt;
  return marked_content_stack_.back().tag;
}

StrKey PDFLayoutAnalyzer::intern_remembered(InternedName& memo, std::string_view text) {
  // The arena is asked only when the text differs from the last one seen; the text is copied into
  // the memo, so the comparison does not depend on the caller's buffer.
  if (!memo.valid || memo.text != text) {
    memo.key = arena_.intern(text);
    memo.text = text;
    memo.valid = true;
  }
  return memo.key;
}

ColorId PDFLayoutAnalyzer::intern_color_remembered(InternedColor& memo, const Color& color) {
  std::array<double, 4> components{};
  const std::size_t size = color.components_into(components);
  // Colours are told apart by their bits, as the arena tells them apart.
  const bool same = memo.valid && memo.size == size &&
                    std::memcmp(memo.components.data(), components.data(),
                                size * sizeof(double)) == 0;
  if (!same) {
    memo.id = arena_.intern_color(std::span<const double>(components.data(), size));
    memo.components = components;
    memo.size = size;
    memo.valid = true;
  }
  return memo.id;
}

GlyphStyle PDFLayoutAnalyzer::glyph_style(const PDFGraphicState& gstate,
                                          std::string_view fontname) {
  // Interned in this order (a name or colour met before keeps its key).
  GlyphStyle style;
  style.fontname = intern_remembered(style_fontname_, fontname);
  style.ncs_name = intern_remembered(style_ncs_, gstate.ncs.name);
  style.scs_name = intern_remembered(style_scs_, gstate.scs.name);
  style.ncolor = intern_color_remembered(style_ncolor_, gstate.ncolor);
  style.scolor = intern_color_remembered(style_scolor_, gstate.scolor);
  style.mcid = current_mcid();
  style.tag = current_tag();
  return style;
}

FontTexts* PDFLayoutAnalyzer::font_texts(const std::shared_ptr<const PDFCIDFont>& font) {
  for (const std::unique_ptr<FontTexts>& texts : font_texts_) {
    // Fonts are matched by pointer, in one linear scan of at most 64 entries.
    if (texts->font == font) return texts.get();
  }
  // A page that switches between more fonts than this simply looks the rest up every time.
  constexpr std::size_t kMaxCachedFonts = 64;
  // A null font is never cached; each entry is its own heap object, so the pointer returned stays
  // put as the vector grows.
  if (!font || font_texts_.size() >= kMaxCachedFonts) return nullptr;
  font_texts_.push_back(std::make_unique<FontTexts>());
  font_texts_.back()->font = font;
  return font_texts_.back().get();
}

void PDFLayoutAnalyzer::add_char(const ArenaChar& ch) {
  if (cur_item_ && take_record_slot()) cur_item_->items.push_back(ch);
}

bool PDFLayoutAnalyzer::take_record_slot() {
  // At the limit the count is left unchanged, so every later request on the page also fails.
  if (page_records_ >= limits::kMaxPageRecords) return false;
  ++page_records_;
  return true;
}

std::string handle_undefined_char(std::uint32_t cid) {
  std::string text = "(cid:";
  append_int(text, cid);
  text += ')';
  return text;
}

}  // namespace veltrin
