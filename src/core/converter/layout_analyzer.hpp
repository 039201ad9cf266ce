// The layout device's recorder: what the interpreter reports for one page (paths, images,
// figures, marked content, and characters through text rendering) becomes compact records in
// the worker's page arena. At the end of the page the records come out as an arena page, or as
// an analysed LTPage.
//
// Coordinates are page space: every point goes through the current transformation matrix,
// which the interpreter sets before it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/arena/bump_list.hpp"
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
  // One glyph of a font at the character matrix `matrix`; returns its advance (also when the
  // glyph is dropped for want of a container). `style` comes from glyph_style.
  double render_char(const Matrix& matrix, const PDFCIDFont& font, double fontsize,
                     double scaling, double rise, std::uint32_t cid, const GlyphStyle& style);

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
};

// "(cid:N)" with N in decimal: the text of a glyph that has none.
std::string handle_undefined_char(std::uint32_t cid);

}  // namespace veltrin
