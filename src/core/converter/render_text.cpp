#include "core/converter/render_text.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/converter/glyph_boxes.hpp"
#include "core/font/cid_font.hpp"
#include "core/utils/matrix.hpp"

namespace veltrin {
namespace {

// False when either product is NaN.
bool is_upright(double scaling, const Matrix& m) {
  return 0.0 < scaling * (m.a * m.d) && m.b * m.c <= 0.0;
}

// The text of a byte drawn without a font: printable ASCII as itself.
std::string_view placeholder_text(std::uint32_t code, std::string& scratch) {
  static constexpr std::array<char, 95> kPrintable = [] {
    std::array<char, 95> chars{};
    for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char>(0x20 + i);
    return chars;
  }();
  if (code >= 0x20 && code <= 0x7E) return {&kPrintable[code - 0x20], 1};
  scratch = handle_undefined_char(code);
  return scratch;
}

void fill_glyph_record(ArenaChar& ch, const GlyphStyle& style, const Rect& bbox, StrKey text,
                       double size, bool upright, double adv, const Matrix& matrix) {
  ch.bbox = bbox;
  ch.text = text;
  ch.fontname = style.fontname;
  ch.size = size;
  ch.upright = upright;
  ch.adv = adv;
  ch.matrix = matrix;
  ch.mcid = style.mcid;
  ch.tag = style.tag;
  ch.ncs_name = style.ncs_name;
  ch.scs_name = style.scs_name;
  ch.ncolor = style.ncolor;
  ch.scolor = style.scolor;
}

ArenaChar glyph_record(const GlyphStyle& style, const Rect& bbox, StrKey text, double size,
                       bool upright, double adv, const Matrix& matrix) {
  ArenaChar ch;
  fill_glyph_record(ch, style, bbox, text, size, upright, adv, matrix);
  return ch;
}

// A font's Descent is meant as the depth of its letters below the baseline, and for text fonts
// it is (a fifth to a third of the em). Symbol and math fonts (TeX's cmsy and cmex, OpenType math
// fonts) give the depth of their largest glyph instead, up to several ems: every character box
// of such a font would then sit an em below its glyph, off the line it is set on, and lines of
// formulas would fall apart. Past half an em the descent is taken as the usual quarter em.
constexpr double kDeepestTextDescent = -0.5;
constexpr double kUsualDescent = -0.25;

double box_descent(const PDFCIDFont& font) {
  const double descent = font.get_descent();
  return descent < kDeepestTextDescent ? kUsualDescent : descent;
}

}  // namespace

double PDFLayoutAnalyzer::render_char(const Matrix& matrix, std::uint32_t cid,
                                      const GlyphRun& run) {
  const PDFCIDFont& font = *run.font;
  const double fontsize = run.fontsize;
  const double scaling = run.scaling;
  const double rise = run.rise;
  FontTexts* texts = run.texts;
  const double textwidth = font.char_width(cid);
  const double adv = scaling * (fontsize * textwidth);
  if (!cur_item_ || !take_record_slot()) return adv;

  StrKey* cached = texts != nullptr && cid < texts->keys.size() ? &texts->keys[cid] : nullptr;
  StrKey text_key = cached != nullptr ? *cached : StrKey{};
  if (text_key == StrKey{}) {
    std::optional<std::string> text = font.to_unichr(cid);
    if (!text) text = handle_undefined_char(cid);
    text_key = arena_.intern(*text);
    if (cached != nullptr) *cached = text_key;
  }

  const bool vertical = font.is_vertical();
  Rect bbox;
  if (!vertical && run.boxes != nullptr) {
    bbox = run.boxes->placed(adv, matrix.e, matrix.f);
  } else {
    Rect box;
    const CharDisp textdisp = font.char_disp(cid);
    const CharDisp::Vertical* disp = vertical ? textdisp.vertical_if() : nullptr;
    if (disp == nullptr) {
      const double y0 = rise + fontsize * box_descent(font);
      box = Rect{0.0, y0, adv, fontsize + y0};
    } else {
      const double vy = (fontsize * (1000.0 - disp->vy)) * 0.001;
      const double vx = disp->vx ? (fontsize * *disp->vx) * 0.001 : fontsize * 0.5;
      // y0 lies above y1 for a positive advance; the mapping below sorts the corners.
      box = Rect{-vx, adv + (rise + vy), fontsize - vx, rise + vy};
    }
    bbox = apply_matrix_rect(matrix, box);
  }

  ArenaChar& ch = std::get<ArenaChar>(cur_item_->items.emplace_back(std::in_place_type<ArenaChar>));
  fill_glyph_record(ch, *run.style, bbox, text_key, vertical ? bbox.width() : bbox.height(),
                    is_upright(scaling, matrix), adv, matrix);
  return adv;
}

void render_text_sequence(PDFLayoutAnalyzer& analyzer, PDFTextState& textstate,
                          std::span<const PDFTextSeqItem> seq,
                          const PDFGraphicState& graphicstate) {
  // Invisible text (render modes 3 and 7, the OCR layer of a scanned page) gives no characters
  // but moves the position as drawn text does, so that what follows it stays in its place.
  const bool record = (textstate.render & ~4) != 3 && analyzer.has_container();
  const Matrix m = mult_matrix(textstate.matrix, analyzer.ctm());
  const double fontsize = textstate.fontsize;
  const double rise = textstate.rise;
  const double scaling = textstate.scaling * 0.01;
  const double charspace = textstate.charspace * scaling;
  const double wordspace = textstate.wordspace * scaling;
  const double dxscale = (fontsize * 0.001) * scaling;
  double x = textstate.linematrix.x;
  double y = textstate.linematrix.y;
  bool needcharspace = false;
  // Held for the whole operation, whatever happens to the text state's own handle.
  const std::shared_ptr<const PDFCIDFont> font = textstate.font;
  const bool vertical = font && font->is_vertical();

  // The placeholder glyph of a missing font has one box for the whole operation.
  const double placeholder_width = (fontsize * scaling) * 0.6;
  const double placeholder_y0 = rise + fontsize * -0.25;
  std::optional<GlyphBoxes> placeholder;
  const bool placeholder_upright = is_upright(scaling, m);

  // Interned on the first glyph that is recorded.
  std::optional<GlyphStyle> style;
  const auto style_for = [&]() -> const GlyphStyle& {
    if (!style) {
      std::string_view fontname = "unknown";
      if (font) {
        if (auto name = font->fontname()) fontname = *name;
      } else if (textstate.fontname) {
        fontname = *textstate.fontname;
      }
      style = analyzer.glyph_style(graphicstate, fontname);
    }
    return *style;
  };

  // Set up on the first glyph that is recorded: the font's page text cache, and the boxes of a
  // horizontal font's glyphs.
  std::optional<GlyphRun> run;
  std::optional<GlyphBoxes> boxes;
  const auto run_for = [&]() -> const GlyphRun& {
    if (!run) {
      if (!vertical) {
        const double y0 = rise + fontsize * box_descent(*font);
        boxes.emplace(m, y0, fontsize + y0);
      }
      run = GlyphRun{font.get(),   fontsize, scaling, rise, &style_for(),
                     analyzer.font_texts(font), boxes ? &*boxes : nullptr};
    }
    return *run;
  };

  std::vector<std::uint32_t>& cids = analyzer.code_scratch();
  std::string scratch;
  for (const PDFTextSeqItem& item : seq) {
    if (const double* n = item.number_if()) {
      const double adj = dxscale * *n;
      if (vertical) {
        y -= adj;
      } else {
        x -= adj;
      }
      needcharspace = true;
      continue;
    }
    const Bytes& bytes = *item.bytes_if();
    if (font) {
      font->decode_into(bytes, cids);
    } else {
      cids.assign(bytes.begin(), bytes.end());
    }
    for (const std::uint32_t cid : cids) {
      if (needcharspace) {
        if (vertical) {
          y += charspace;
        } else {
          x += charspace;
        }
      }
      const Matrix charmatrix{m.a, m.b, m.c, m.d, m.e + (m.a * x + m.c * y),
                              m.f + (m.b * x + m.d * y)};
      double adv = 0.0;
      if (font) {
        if (record) {
          adv = analyzer.render_char(charmatrix, cid, run_for());
        } else {
          // Nothing is recorded: only the advance counts.
          adv = scaling * (fontsize * font->char_width(cid));
        }
      } else {
        adv = placeholder_width;
        if (record) {
          if (!placeholder) placeholder.emplace(m, placeholder_y0, fontsize + placeholder_y0);
          const Rect bbox = placeholder->placed(placeholder_width, charmatrix.e, charmatrix.f);
          analyzer.add_char(glyph_record(style_for(), bbox,
                                         analyzer.arena().intern(placeholder_text(cid, scratch)),
                                         bbox.height(), placeholder_upright, adv, charmatrix));
        }
      }
      if (vertical) {
        y += adv;
      } else {
        x += adv;
      }
      if (wordspace != 0.0 && cid == 32) {
        if (vertical) {
          y += wordspace;
        } else {
          x += wordspace;
        }
      }
      needcharspace = true;
    }
  }
  textstate.linematrix = Point{x, y};
}

}  // namespace veltrin
