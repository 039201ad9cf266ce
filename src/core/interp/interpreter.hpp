// The page interpreter: runs a page's content streams and its form XObjects, keeping the
// graphics and text state, and reports what the page draws to a device. It is a template over
// the device, so every device call is a direct call; the state and the operators that only
// change it live in InterpreterCore, compiled once.
//
// One interpreter serves one page on one thread:
//   PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
//   MyDevice device;
//   PDFPageInterpreter<MyDevice> interpreter(rsrcmgr, device);
//   interpreter.process_page(page, doc);
// It never fails: operators it does not handle and unusable operands are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/interp/content_parser.hpp"
#include "core/interp/device.hpp"
#include "core/interp/inline_image.hpp"
#include "core/interp/interpreter_core.hpp"
#include "core/interp/operand_stack.hpp"
#include "core/interp/properties.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/parser/keyword.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {

// The box and matrix that place an image: the unit square under the current matrix.
inline constexpr Rect kImageFigureBox{0, 0, 1, 1};

template <PDFDeviceType D>
class PDFPageInterpreter : public InterpreterCore {
 public:
  // Borrows both for its whole life; makes no device call.
  PDFPageInterpreter(PDFResourceManager& rsrcmgr, D& device)
      : InterpreterCore(rsrcmgr), device(device) {}

  // Runs one page: the page bracket, the page's resources and state, and its content streams
  // (the page's own buffers, else those its /Contents names when a document is given).
  void process_page(const PDFPage& page, PDFDocument::Ptr document) {
    doc = std::move(document);
    form_runs = 0;
    content_bytes = 0;
    page_fonts.reset();
    const PageGeometry geometry = page_geometry(page);
    device.begin_page(page.pageid, geometry.box, geometry.ctm);
    init_resources(open_resources(std::make_shared<const PDFDict>(page.resources), doc.get()));
    init_state(geometry.ctm);
    std::vector<SharedBytes> streams;
    if (!page.contents.empty()) {
      streams.reserve(page.contents.size());
      for (const Bytes& buffer : page.contents) {
        content_bytes += buffer.size();
        streams.push_back(SharedBytes::copy_of(buffer));
      }
    } else if (doc) {
      for (Bytes& buffer : PDFPage::parse_contents(page.attrs, *doc, content_limit)) {
        content_bytes += buffer.size();
        streams.emplace_back(std::move(buffer));
      }
    }
    execute(std::move(streams));
    device.end_page(page.pageid);
  }

  // Runs the buffers as one content stream. With no buffers, nothing happens at all.
  void execute(std::vector<SharedBytes> streams) {
    if (streams.empty()) return;
    PDFContentParser parser(std::move(streams));
    OperandStack stack;
    // The parser fills the stack with each operator's operands.
    while (auto operation = parser.next_operation(stack.storage())) {
      if (const Keyword* keyword = operation->keyword_if()) {
        dispatch_operator(*keyword, stack);
      } else if (const InlineImage* image = operation->inline_image_if()) {
        render_inline_image(*image);
      }
    }
  }

  void dispatch_operator(const Keyword& keyword, OperandStack& stack) {
    const Handler handler = kHandlers[static_cast<std::size_t>(keyword.id())];
    if (handler != nullptr) (this->*handler)(stack);
  }

  void init_state(const Matrix& new_ctm) {
    reset_state(new_ctm);
    device.set_ctm(ctm);
  }

  void render_contents(ResourceDicts dict, std::vector<SharedBytes> streams,
                       const Matrix& new_ctm) {
    init_resources(std::move(dict));
    init_state(new_ctm);
    execute(std::move(streams));
  }

  void restore_state(InterpreterState&& state) {
    restore_fields(std::move(state));
    device.set_ctm(ctm);
  }

  void set_current_state(SavedGraphicsState state) {
    ctm = state.ctm;
    textstate = std::move(state.textstate);
    graphicstate = std::move(state.graphicstate);
    device.set_ctm(ctm);
  }

  // Reports the current path (possibly empty), then discards it.
  void paint_path(bool stroke, bool fill, bool evenodd) {
    device.paint_path(graphicstate, stroke, fill, evenodd, std::span<const PathSegment>(curpath));
    clear_path();
  }

  // ---- Operators that report to the device.
  void do_Q(OperandStack& /*stack*/) {
    if (auto saved = pop_saved_state()) set_current_state(std::move(*saved));
  }
  void do_cm(OperandStack& stack) {
    if (apply_cm(stack)) device.set_ctm(ctm);
  }

  void do_S(OperandStack& /*stack*/) { paint_path(true, false, false); }
  void do_s(OperandStack& /*stack*/) { close_and_paint(true, false, false); }
  void do_f(OperandStack& /*stack*/) { paint_path(false, true, false); }
  void do_F(OperandStack& /*stack*/) { paint_path(false, true, false); }
  void do_f_star(OperandStack& /*stack*/) { paint_path(false, true, true); }
  void do_B(OperandStack& /*stack*/) { paint_path(true, true, false); }
  void do_B_star(OperandStack& /*stack*/) { paint_path(true, true, true); }
  void do_b(OperandStack& /*stack*/) { close_and_paint(true, true, false); }
  void do_b_star(OperandStack& /*stack*/) { close_and_paint(true, true, true); }

  void do_Tj(OperandStack& stack) {
    if (auto string = stack.pop_string()) show_string(std::move(*string));
  }
  void do_TJ(OperandStack& stack) {
    if (stack.pop_text_seq_into(text_seq_)) show(text_seq_);
  }
  void do_quote(OperandStack& stack) {
    if (auto string = stack.pop_string()) {
      next_line();
      show_string(std::move(*string));
    }
  }
  void do_doublequote(OperandStack& stack) {
    if (auto string = take_doublequote(stack)) {
      next_line();
      show_string(std::move(*string));
    }
  }

  void do_BMC(OperandStack& stack) {
    if (auto tag = stack.pop_name()) device.begin_tag(PSLiteral(std::move(*tag)), nullptr);
  }
  void do_BDC(OperandStack& stack) {
    auto operand = stack.pop();
    auto tag = stack.pop_name();
    if (!tag) return;
    if (const PSLiteral* name = operand->literal_if()) {
      auto [it, added] = named_properties.try_emplace(name->name());
      if (added) it->second = props_from_token(*operand, *resources.dict, doc.get());
      device.begin_tag(PSLiteral(std::move(*tag)), &it->second);
      return;
    }
    const PDFStackDict props = props_from_token(*operand, *resources.dict, doc.get());
    device.begin_tag(PSLiteral(std::move(*tag)), &props);
  }
  void do_EMC(OperandStack& /*stack*/) { device.end_tag(); }

  // Draws an image XObject as a figure, or runs a form XObject (ops/xobject.hpp).
  void do_Do(OperandStack& stack);

  // An inline image, named inline0, inline1, ... in the order the interpreter meets them.
  void render_inline_image(const InlineImage& image) {
    const PDFStream stream = inline_image_stream(image);
    std::string name = "inline";
    append_int(name, static_cast<std::int64_t>(inline_image_id));
    ++inline_image_id;
    draw_image(name, stream);
  }

  D& device;

 private:
  using Handler = void (PDFPageInterpreter::*)(OperandStack&);
  using HandlerTable = std::array<Handler, kNamedKeywordCount + 1>;

  void close_and_paint(bool stroke, bool fill, bool evenodd) {
    if (path_has_room(1)) curpath.push_back(PathSegment::close_path());
    paint_path(stroke, fill, evenodd);
  }
  void show(std::span<const PDFTextSeqItem> seq) {
    device.render_string(textstate, seq, graphicstate.ncs, graphicstate);
  }
  void show_string(Bytes string) {
    const PDFTextSeqItem item = PDFTextSeqItem::bytes(std::move(string));
    show(std::span<const PDFTextSeqItem>(&item, 1));
  }
  void draw_image(const std::string& name, const PDFStream& stream) {
    device.begin_figure(name, kImageFigureBox, MATRIX_IDENTITY);
    device.render_image(name, stream);
    device.end_figure(name);
  }
  void run_form(const std::string& name, const SharedStream& stream);

  // One slot per keyword. Keywords without a handler (W, W*, ET, CS, cs, BI, ID, EI, MP, DP, sh,
  // d0, d1, BX, EX, every PostScript and CMap word, unknown words) only empty the operands.
  static constexpr HandlerTable make_handlers() {
    HandlerTable table{};
    auto set = [&table](KeywordId id, Handler handler) {
      table[static_cast<std::size_t>(id)] = handler;
    };
    using K = KeywordId;
    using P = PDFPageInterpreter;
    set(K::Qq, &P::do_q);
    set(K::Q, &P::do_Q);
    set(K::Cm, &P::do_cm);
    set(K::Ww, &P::do_w);
    set(K::J, &P::do_J);
    set(K::Jj, &P::do_j);
    set(K::M, &P::do_M);
    set(K::D, &P::do_d);
    set(K::Ri, &P::do_ri);
    set(K::I, &P::do_i);
    set(K::Gs, &P::do_gs);
    set(K::Mm, &P::do_m);
    set(K::L, &P::do_l);
    set(K::C, &P::do_c);
    set(K::V, &P::do_v);
    set(K::Y, &P::do_y);
    set(K::H, &P::do_h);
    set(K::Re, &P::do_re);
    set(K::S, &P::do_S);
    set(K::Ss, &P::do_s);
    set(K::Ff, &P::do_f);
    set(K::F, &P::do_F);
    set(K::FStar, &P::do_f_star);
    set(K::B, &P::do_B);
    set(K::BStar, &P::do_B_star);
    set(K::Bb, &P::do_b);
    set(K::BbStar, &P::do_b_star);
    set(K::N, &P::do_n);
    set(K::BT, &P::do_BT);
    set(K::Tc, &P::do_Tc);
    set(K::Tw, &P::do_Tw);
    set(K::Tz, &P::do_Tz);
    set(K::TL, &P::do_TL);
    set(K::Tf, &P::do_Tf);
    set(K::Tr, &P::do_Tr);
    set(K::Ts, &P::do_Ts);
    set(K::Td, &P::do_Td);
    set(K::TD, &P::do_TD);
    set(K::Tm, &P::do_Tm);
    set(K::TStar, &P::do_T_star);
    set(K::Tj, &P::do_Tj);
    set(K::TJ, &P::do_TJ);
    set(K::Quote, &P::do_quote);
    set(K::DoubleQuote, &P::do_doublequote);
    set(K::G, &P::do_G);
    set(K::Gg, &P::do_g);
    set(K::RG, &P::do_RG);
    set(K::Rg, &P::do_rg);
    set(K::K, &P::do_K);
    set(K::Kk, &P::do_k);
    set(K::SC, &P::do_SC);
    set(K::SCN, &P::do_SCN);
    set(K::Sc, &P::do_sc);
    set(K::Scn, &P::do_scn);
    set(K::BMC, &P::do_BMC);
    set(K::BDC, &P::do_BDC);
    set(K::EMC, &P::do_EMC);
    set(K::Do, &P::do_Do);
    return table;
  }
  static constexpr HandlerTable kHandlers = make_handlers();

  // The items of the text array being shown, kept from one TJ to the next for its room.
  std::vector<PDFTextSeqItem> text_seq_;
};

}  // namespace veltrin

#include "core/interp/ops/xobject.hpp"
