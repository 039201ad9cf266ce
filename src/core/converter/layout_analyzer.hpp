// The layout device's recorder: what the interpreter reports for one page (paths, images,
// figures, marked content, and characters through text rendering) becomes compact records in
// the worker's page arena. At the end of the page the records come out as an arena page, or as
// an analysed LTPage.
//
// Coordinates are page space: every point goes through the current transformation matrix,
// which the interpreter sets before it draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena/bump_list.hpp"
#include "core/converter/glyph_boxes.hpp"
#include "core/converter/path_ops.hpp"
#include "core/image/shared_writer.hpp"
#include "core/interp/device_values.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"
#include "core/model/objects.hpp"
#include "core/model/state.hpp"
#include "core/parser/tokenizer.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// The page or an open figure: where new records go.
struct ArenaContainer {
  Rect bbox;
  BumpList<ArenaItem> items;
};

struct FigureState {
  StrKey name{};
  FormRect bbox;  // the four numbers given to begin_figure, as given
  Matrix matrix;  // the figure's matrix combined with the current one
};

struct MarkedContentState {
  StrKey tag{};
  std::optional<std::int32_t> mcid;
  // This sequence's MCID, else that of the nearest enclosing sequence that has one: what a
  // record drawn inside it carries, kept here so that a deep stack is not searched per glyph.
  std::optional<std::int32_t> effective_mcid;
};

// What every glyph of one text-showing operation shares, interned once for the operation.
struct GlyphStyle {
  StrKey fontname{};
  std::optional<StrKey> ncs_name;
  std::optional<StrKey> scs_name;
  ColorId ncolor{};
  ColorId scolor{};
  std::optional<std::int32_t> mcid;
  std::optional<StrKey> tag;
};

// The interned texts of one font's codes 0 ... 255 met on the current page, so that a code
// drawn again is neither decoded to text nor interned again.
struct FontTexts {
  std::shared_ptr<const PDFCIDFont> font;  // held: its address names it alone while cached
  std::array<StrKey, 256> keys{};          // StrKey{0}: not interned yet
};

// What the glyphs of one text-showing operation share, for render_char.
struct GlyphRun {
  const PDFCIDFont* font;
  double fontsize;
  double scaling;  // the horizontal scaling as a factor
  double rise;
  const GlyphStyle* style;  // from glyph_style
  FontTexts* texts;         // from font_texts of the same font; may be null
  // A horizontal font's glyph boxes under the operation's matrix; may be null.
  GlyphBoxes* boxes;
};

class PDFLayoutAnalyzer {
 public:
  // Records go into `arena`, which the analyzer uses exclusively until it is dropped.
  // With an image writer, every recorded image is also exported to a file.
  PDFLayoutAnalyzer(std::optional<LAParams> laparams, std::int32_t pageno, PageArena& arena,
                    SharedImageWriter image_writer = {});
  PDFLayoutAnalyzer(const PDFLayoutAnalyzer&) = delete;
  PDFLayoutAnalyzer& operator=(const PDFLayoutAnalyzer&) = delete;

  void set_ctm(const Matrix& ctm) { ctm_ = ctm; }
  const Matrix& ctm() const { return ctm_; }
  std::int32_t pageno() const { return pageno_; }
  const std::optional<LAParams>& laparams() const { return laparams_; }

  // A fresh page container: the media box mapped through `ctm`, moved to the origin. Open
  // marked-content sequences are forgotten and the page's record count starts again; nothing
  // else is reset. A page takes at most limits::kMaxPageRecords characters, paths and images
  // (figures are not counted); what it draws past them is dropped.
  void begin_page(const Rect& mediabox, const Matrix& ctm);
  // The finished page's records (its id is `pageno`, which then moves on), or nothing when no
  // page was begun. A figure still open is a broken pairing of calls and stops the process
  // with "stack not empty".
  std::optional<ArenaPage> end_page_arena();
  // The same page as layout items, analysed when there are layout parameters.
  std::optional<LTPage> end_page();
  // Whether analysed pages keep their hierarchy of text groups (they do unless told otherwise);
  // a caller that only reads the items saves copying every box into it.
  void set_keep_groups(bool keep) { keep_groups_ = keep; }

  // `bbox` holds x, y, width and height (not two corners), placed by `matrix` under the current
  // transformation.
  void begin_figure(std::string_view name, const Rect& bbox, const Matrix& matrix);
  // Closes the innermost figure into its parent; the name is not checked.
  void end_figure();

  // Records a line, a rectangle or a curve for each subpath; see the classification in the
  // source. A path whose segments would take the page past limits::kMaxPagePathSegments is
  // left out.
  void paint_path(const PDFGraphicState& gstate, bool stroke, bool fill, bool evenodd,
                  std::span<const PathOp> ops);
  // An image placed by the figure that the interpreter opens around it. With an image writer it
  // is exported too; a failed export is ignored. An image left out of a full page is not
  // exported either.
  void render_image(std::string_view name, const PDFStream& stream);

  void begin_tag(const PSLiteral& tag, const PDFStackDict* props);
  void end_tag();

  // ---- For text rendering.
  bool has_container() const { return cur_item_.has_value(); }
  ArenaContext& arena() { return arena_; }
  // The shared fields of the glyphs drawn with this graphics state and font name right now.
  GlyphStyle glyph_style(const PDFGraphicState& gstate, std::string_view fontname);
  // Adds a character to the current container; dropped when there is none or the page is full.
  void add_char(const ArenaChar& ch);
  // Room for the codes of one string, kept from one text operation to the next.
  std::vector<std::uint32_t>& code_scratch() { return codes_; }
  // The page's text cache of `font`; null once the page has met too many fonts to cache.
  FontTexts* font_texts(const std::shared_ptr<const PDFCIDFont>& font);
  // One glyph of the run's font at the character matrix `matrix`; returns its advance (also
  // when the page is full and the glyph is dropped).
  double render_char(const Matrix& matrix, std::uint32_t cid, const GlyphRun& run);

 private:
  void paint_subpath(const PDFGraphicState& gstate, bool stroke, bool fill, bool evenodd,
                     std::span<const PathOp> ops);
  // Counts one more record for the page; false once the page holds as many as it may.
  bool take_record_slot();
  std::optional<std::int32_t> current_mcid() const;
  std::optional<StrKey> current_tag() const;

  std::int32_t pageno_;
  std::optional<LAParams> laparams_;
  std::vector<ArenaContainer> stack_;
  std::vector<FigureState> figure_stack_;
  std::optional<ArenaContainer> cur_item_;
  Matrix ctm_{};
  // Exports images when present; attached by the image-exporting entry point only.
  SharedImageWriter image_writer_;
  ArenaContext arena_;
  std::vector<MarkedContentState> marked_content_stack_;
  bool keep_groups_ = true;
  // Records taken for the current page, up to limits::kMaxPageRecords, and the segments of the
  // paths it painted, up to limits::kMaxPagePathSegments.
  std::size_t page_records_ = 0;
  std::size_t page_path_segments_ = 0;
  // Scratch for one path's page-space points.
  std::vector<Point> points_;
  std::vector<std::uint32_t> codes_;

  // What the current page has interned already, so that the glyphs of consecutive operations
  // and repeated codes skip the lookups. Cleared with every page: the keys die with the arena's
  // reset.
  std::vector<std::unique_ptr<FontTexts>> font_texts_;
  struct InternedColor {
    std::array<double, 4> components{};
    std::size_t size = 0;
    ColorId id{};
    bool valid = false;
  };
  struct InternedName {
    std::string text;
    StrKey key{};
    bool valid = false;
  };
  StrKey intern_remembered(InternedName& memo, std::string_view text);
  ColorId intern_color_remembered(InternedColor& memo, const Color& color);
  InternedName style_fontname_;
  InternedName style_ncs_;
  InternedName style_scs_;
  InternedColor style_ncolor_;
  InternedColor style_scolor_;
};

// "(cid:N)" with N in decimal: the text of a glyph that has none.
std::string handle_undefined_char(std::uint32_t cid);

}  // namespace veltrin
