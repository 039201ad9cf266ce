/*
 * Turns a document's results into digest lines. Writer builds a tagged text form of an LTPage by
 * walking its container items, nested figures and group tree. items_digest runs every page through
 * the aggregator on a PagePool, hashes each page's text with SHA-256, and then hashes the page
 * digests joined in page order. document_digest does this for four layout variants, then hashes
 * the extracted text for the three variants that analyse layout and the table cells for two
 * strategies. files_digest maps and opens each file, then appends its lines, or a single open
 * error line.
 */
#include "support/layout_digest.hpp"

#include <array>
#include <bit>
#include <fstream>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/api/extract_tables.hpp"
#include "core/api/extract_text.hpp"
#include "core/api/page_order.hpp"
#include "core/api/page_pool.hpp"
#include "core/api/process_page.hpp"
#include "core/codec/digest.hpp"
#include "core/document/pdf_bytes.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/layout/params.hpp"
#include "support/page_geometries.hpp"

namespace veltrin::testing {
namespace {

// Appends fields to the canonical form: every value is written with a one-letter kind, numbers
// by their bit patterns, strings with their length, so no two different values read alike.
class Writer {
 public:
  // The text built so far; callers also append '\n' between items themselves and move the text out
  // when done.
  std::string out;

  // Opens a record as the name followed by '{', such as "char{"; end closes it with "}\n", so
  // records nest by their brace pairs.
  void tag(std::string_view name) {
    out += name;
    out += '{';
  }
  void end() { out += "}\n"; }
  // The double's 64 raw bits as 16 hex digits after 'd': 1.0 reads "d3ff0000000000000 ".
  void num(double v) {
    out += 'd';
    hex(std::bit_cast<std::uint64_t>(v));
  }
  // Decimal after 'i', ended by a space, so -5 reads "i-5 " and adjacent integers cannot run
  // together.
  void integer(std::int64_t v) {
    out += 'i';
    out += std::to_string(v);
    out += ' ';
  }
  void flag(bool v) { out += v ? "T" : "F"; }
  // The length prefix bounds the bytes: "ab" reads "s2:ab", even when the string holds braces or
  // digits.
  void str(std::string_view s) {
    out += 's';
    out += std::to_string(s.size());
    out += ':';
    out += s;
  }
  // An empty optional writes only "-"; a present one writes "+" followed by whatever `write`
  // appends.
  template <typename T, typename F>
  void opt(const std::optional<T>& v, F&& write) {
    if (!v) {
      out += '-';
      return;
    }
    out += '+';
    write(*v);
  }
  void opt_str(const std::optional<std::string>& v) {
    opt(v, [this](const std::string& s) { str(s); });
  }
  void opt_int(const std::optional<std::int32_t>& v) {
    opt(v, [this](std::int32_t i) { integer(i); });
  }
  void box(const LTComponent& c) {
    num(c.x0);
    num(c.y0);
    num(c.x1);
    num(c.y1);
  }
  void rect(const Rect& r) {
    num(r.x0);
    num(r.y0);
    num(r.x1);
    num(r.y1);
  }
  void matrix(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) num(v);
  }
  // The count comes first, then each value as a num; any sized range of doubles works, such as a
  // dash array or colour components.
  template <typename Range>
  void nums(const Range& values) {
    integer(static_cast<std::int64_t>(std::size(values)));
    for (double v : values) num(v);
  }
  void points(const std::vector<Point>& pts) {
    integer(static_cast<std::int64_t>(pts.size()));
    for (const Point& p : pts) {
      num(p.x);
      num(p.y);
    }
  }
  void colour(const std::optional<ColorComponents>& c) {
    opt(c, [this](const ColorComponents& v) { nums(v); });
  }

 private:
  void hex(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Shifts from 60 down to 0 in steps of 4 give the 16 nibbles, most significant first, with
    // leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 0xF];
    out += ' ';
  }
};

// The field order is part of the hash: adding, dropping or reordering a field changes every digest
// that holds a char.
void write_char(Writer& w, const LTChar& c) {
  w.tag("char");
  w.box(c.component);
  w.str(c.text);
  w.str(c.fontname);
  w.num(c.size);
  w.flag(c.upright);
  w.num(c.adv);
  w.matrix(c.matrix);
  w.opt_int(c.mcid);
  w.opt_str(c.tag);
  w.opt_str(c.ncs);
  w.opt_str(c.scs);
  w.colour(c.non_stroking_color);
  w.colour(c.stroking_color);
  w.end();
}

// Shared by curves, lines and rects, which `kind` alone tells apart, since lines and rects are
// written through their curve member.
void write_curve(Writer& w, std::string_view kind, const LTCurve& c) {
  w.tag(kind);
  w.box(c.component);
  w.points(c.pts);
  w.num(c.linewidth);
  w.flag(c.stroke);
  w.flag(c.fill);
  w.flag(c.evenodd);
  w.colour(c.stroking_color);
  w.colour(c.non_stroking_color);
  w.opt(c.original_path, [&w](const OriginalPath& path) {
    w.integer(static_cast<std::int64_t>(path.size()));
    for (const OriginalPathSegment& segment : path) {
      // The segment's operator character, written as a one-byte string.
      w.str(std::string_view(&segment.op, 1));
      w.points(segment.points);
    }
  });
  w.opt(c.dashing_style, [&w](const DashingStyle& d) {
    w.nums(d.dash_array);
    w.num(d.phase);
  });
  w.opt_int(c.mcid);
  w.opt_str(c.tag);
  w.end();
}

void write_image(Writer& w, const LTImage& image) {
  w.tag("image");
  w.box(image.component);
  w.str(image.name);
  // Each side of the source size is optional on its own, so each side gets its own marker.
  w.opt_int(image.srcsize.first);
  w.opt_int(image.srcsize.second);
  w.flag(image.imagemask);
  w.integer(image.bits);
  w.integer(static_cast<std::int64_t>(image.colorspace.size()));
  for (const std::string& cs : image.colorspace) w.str(cs);
  w.end();
}

template <typename Line>
void write_line(Writer& w, const Line& line) {
  // Vertical and horizontal lines keep different trackers: y0 for vertical lines, x1 for
  // horizontal ones.
  constexpr bool kVertical = std::is_same_v<Line, LTTextLineVertical>;
  w.tag(kVertical ? "vline" : "hline");
  w.box(line.component);
  w.num(line.word_margin);
  if constexpr (kVertical) {
    w.num(line.y0_tracker);
  } else {
    w.num(line.x1_tracker);
  }
  w.integer(static_cast<std::int64_t>(line.elements.size()));
  w.out += '\n';
  // Each element is either a char, written in full, or an anno, which carries only its text.
  for (const TextLineElement& element : line.elements) {
    if (const auto* c = std::get_if<LTChar>(&element)) {
      write_char(w, *c);
    } else {
      w.tag("anno");
      w.str(std::get<LTAnno>(element).text);
      w.end();
    }
  }
  w.end();
}

void write_box(Writer& w, const TextBoxType& box) {
  // Visiting the underlying std::variant reaches the concrete box type, which picks the tag.
  std::visit(
      [&w](const auto& b) {
        using B = std::decay_t<decltype(b)>;
        w.tag(std::is_same_v<B, LTTextBoxVertical> ? "vbox" : "hbox");
        w.box(b.component);
        w.integer(b.index);
        w.integer(static_cast<std::int64_t>(b.lines.size()));
        w.out += '\n';
        for (const auto& line : b.lines) write_line(w, line);
        w.end();
      },
      static_cast<const TextBoxType::variant&>(box));
}

// A group tree can be as deep as its page has boxes: walked with a stack of its own.
void write_groups(Writer& w, const std::optional<std::vector<LTTextGroup>>& groups) {
  w.opt(groups, [&w](const std::vector<LTTextGroup>& list) {
    w.integer(static_cast<std::int64_t>(list.size()));
    // Pointers into the const group elements, valid for the whole walk.
    std::vector<const TextGroupElement*> pending;
    const auto write_group = [&](const LTTextGroup& group) {
      w.tag("group");
      w.box(group.component);
      w.flag(group.vertical);
      w.integer(static_cast<std::int64_t>(group.elements.size()));
      w.end();
      // Children are pushed in reverse so that pops come in stored order, and a nested group's
      // children land on top, giving the pre-order a recursive walk would.
      for (auto it = group.elements.rbegin(); it != group.elements.rend(); ++it) {
        pending.push_back(&*it);
      }
    };
    for (const LTTextGroup& group : list) {
      write_group(group);
      while (!pending.empty()) {
        const TextGroupElement* element = pending.back();
        pending.pop_back();
        if (const auto* box = std::get_if<TextBoxType>(element)) {
          write_box(w, *box);
        } else if (const LTTextGroup* nested = std::get<Owned<LTTextGroup>>(*element).get()) {
          write_group(*nested);
        } else {
          w.tag("moved-group");
          w.end();
        }
      }
    }
  });
  w.out += '\n';
}

// Declared ahead because write_item recurses through it into figures and pages.
void write_items(Writer& w, const LTLayoutContainer& container);

// if constexpr picks each alternative's writer at compile time; LTLine and LTRect are written
// through their curve member.
void write_item(Writer& w, const LTItem& item) {
  std::visit(
      [&w](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, LTChar>) {
          write_char(w, it);
        } else if constexpr (std::is_same_v<T, LTAnno>) {
          w.tag("anno");
          w.str(it.text);
          w.end();
        } else if constexpr (std::is_same_v<T, LTCurve>) {
          write_curve(w, "curve", it);
        } else if constexpr (std::is_same_v<T, LTLine>) {
          write_curve(w, "line", it.curve);
        } else if constexpr (std::is_same_v<T, LTRect>) {
          write_curve(w, "rect", it.curve);
        } else if constexpr (std::is_same_v<T, LTImage>) {
          write_image(w, it);
        } else if constexpr (std::is_same_v<T, TextLineType>) {
          std::visit([&w](const auto& line) { write_line(w, line); },
                     static_cast<const TextLineType::variant&>(it));
        } else if constexpr (std::is_same_v<T, TextBoxType>) {
          write_box(w, it);
        } else if constexpr (std::is_same_v<T, Owned<LTFigure>>) {
          w.tag("figure");
          w.str(it->name);
          w.matrix(it->matrix);
          w.out += '\n';
          write_items(w, it->container);
          w.end();
        } else {
          w.tag("page");
          w.integer(it->pageid);
          w.num(it->rotate);
          write_items(w, it->container);
          w.end();
        }
      },
      static_cast<const LTItem::variant&>(item));
}

// The box and item count come before the items and the groups after them, so a container without
// groups still ends in "-".
void write_items(Writer& w, const LTLayoutContainer& container) {
  w.box(container.component);
  w.integer(static_cast<std::int64_t>(container.items.size()));
  w.out += '\n';
  for (const LTItem& item : container.items) write_item(w, item);
  write_groups(w, container.groups);
}

using Digest = std::array<std::uint8_t, 32>;

Digest digest_of(std::string_view data) {
  return sha256({ByteView(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())});
}

// The first 128 bits in hex: plenty to tell results apart.
std::string hex_of(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 16; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 0xF];
  }
  return out;
}

// A layout variant; without laparams, pages are laid out with no analysis ("raw").
struct Variant {
  std::string_view name;
  std::optional<LAParams> laparams;
};

// Four variants in a fixed order, which sets the order of the output lines.
std::vector<Variant> variants() {
  const LAParams defaults = default_laparams();
  LAParams no_flow = defaults;
  no_flow.boxes_flow = std::nullopt;
  LAParams vertical = defaults;
  vertical.detect_vertical = true;
  vertical.boxes_flow = -0.3;
  return {{"raw", std::nullopt},
          {"default", defaults},
          {"no-flow", no_flow},
          {"vertical", vertical}};
}

// Formats "<name> <what> <value> <count>", such as "a.pdf items:raw <hex> 2".
std::string line(const std::string& name, std::string_view what, std::string_view value,
                 std::size_t count) {
  std::string out = name;
  out += ' ';
  out += what;
  out += ' ';
  out += value;
  out += ' ';
  out += std::to_string(count);
  return out;
}

std::string error_line(const std::string& name, std::string_view what, const PdfError& error) {
  return name + " " + std::string(what) + " error: " + error.message();
}

// Every page through the aggregator, in parallel; the page digests joined in page order.
std::string items_digest(const PDFDocument::Ptr& doc, const std::optional<LAParams>& laparams,
                         const DigestRun& run, std::size_t& pages, std::string& error) {
  // Each failing step stores its message in `error` and returns an empty string; `pages` is set
  // only once every page has succeeded.
  ExtractOptions options;
  options.caching = run.caching;
  Result<std::vector<std::pair<std::size_t, PDFPage>>> selected = select_pages(*doc, options);
  if (!selected) {
    error = selected.error().message();
    return {};
  }
  Result<PagePool> pool = PagePool::create(default_thread_count());
  if (!pool) {
    error = pool.error().message();
    return {};
  }
  // One slot per selected page, written by index from the workers, so the join keeps page order
  // whatever order the workers finish in.
  std::vector<Digest> digests(selected->size());
  const Result<void> done =
      pool->for_each_page(selected->size(), [&](PageArena& arena, std::size_t i) {
        const auto& [position, page] = (*selected)[i];
        // Each page gets its own resource manager and aggregator, so the workers share only the
        // document.
        PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(run.caching);
        PDFPageAggregator aggregator(laparams, page_id_of(position), arena);
        const LTPage ltpage = process_page_taking_result(page, aggregator, rsrcmgr, doc);
        digests[i] = digest_of(serialize_page(ltpage));
      });
  if (!done) {
    error = done.error().message();
    return {};
  }
  pages = digests.size();
  std::string joined;
  // The raw 32-byte page digests are joined, not their hex, and then hashed again, so a change on
  // any page changes the line.
  for (const Digest& d : digests) joined.append(d.begin(), d.end());
  return hex_of(digest_of(joined));
}

// For each page, the table count; for each table, its row count; for each row, its cell count and
// cells, an absent cell written as "-". `count` collects the tables over all pages.
std::string tables_text(const std::vector<std::vector<table::TableText>>& pages,
                        std::size_t& count) {
  Writer w;
  for (const auto& page : pages) {
    w.integer(static_cast<std::int64_t>(page.size()));
    count += page.size();
    for (const table::TableText& t : page) {
      w.integer(static_cast<std::int64_t>(t.size()));
      for (const auto& row : t) {
        w.integer(static_cast<std::int64_t>(row.size()));
        for (const auto& cell : row) w.opt_str(cell);
      }
    }
    w.out += '\n';
  }
  return std::move(w.out);
}

}  // namespace

std::string digest_hex(std::string_view data) { return hex_of(digest_of(data)); }

// A file that does not open yields no lines, since the first getline fails; blank lines are
// dropped too.
std::vector<std::string> read_digest_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

std::string serialize_page(const LTPage& page) {
  Writer w;
  w.tag("page");
  w.integer(page.pageid);
  w.num(page.rotate);
  write_items(w, page.container);
  w.end();
  return std::move(w.out);
}

// Nine lines per document, in a fixed order: four item variants, three text variants and two table
// strategies.
std::vector<std::string> document_digest(const std::string& name, const PDFDocument::Ptr& doc,
                                         const DigestRun& run) {
  std::vector<std::string> out;
  for (const Variant& variant : variants()) {
    const std::string what = "items:" + std::string(variant.name);
    std::size_t pages = 0;
    std::string error;
    const std::string digest = items_digest(doc, variant.laparams, run, pages, error);
    // The count is the number of pages here, the text's length in bytes for text lines, and the
    // number of tables for table lines.
    out.push_back(error.empty() ? line(name, what, digest, pages)
                                : name + " " + what + " error: " + error);
  }
  for (const Variant& variant : variants()) {
    if (!variant.laparams) continue;  // the text calls always analyse
    const std::string what = "text:" + std::string(variant.name);
    ExtractOptions options;
    options.caching = run.caching;
    options.laparams = variant.laparams;
    const Result<std::string> text = extract_text_with_document(doc, options);
    out.push_back(text ? line(name, what, hex_of(digest_of(*text)), text->size())
                       : error_line(name, what, text.error()));
  }
  // The geometries are taken from the media boxes once and serve both strategies.
  const std::vector<table::PageGeometry> geometries = media_box_geometries(*doc);
  for (const std::string_view strategy : {"lines", "text"}) {
    const std::string what = "tables:" + std::string(strategy);
    table::TableSettings settings;
    // Both directions use the same strategy, and the probe policy stays fixed, so the two runs
    // differ only in strategy.
    settings.probe_policy = table::TableProbePolicy::Never;
    settings.vertical_strategy = settings.horizontal_strategy = std::string(strategy);
    ExtractOptions options;
    options.caching = run.caching;
    const auto tables = extract_tables_with_document_geometries(doc, options, settings, geometries);
    if (!tables) {
      out.push_back(error_line(name, what, tables.error()));
      continue;
    }
    std::size_t count = 0;
    const std::string text = tables_text(*tables, count);
    out.push_back(line(name, what, hex_of(digest_of(text)), count));
  }
  return out;
}

std::vector<std::string> files_digest(const std::vector<DigestFile>& files, const DigestRun& run) {
  std::vector<std::string> out;
  for (const DigestFile& file : files) {
    const std::string name = file.path.filename().string();
    // The file is memory-mapped, then opened with its password; a failure at either step gives one
    // "open error" line, and the file is skipped.
    Result<MemoryMap> map = MemoryMap::open(file.path.string());
    if (!map) {
      out.push_back(error_line(name, "open", map.error()));
      continue;
    }
    Result<PDFDocument::Ptr> doc =
        PDFDocument::new_from_mmap_with_cache(*map, file.password, cache_capacity(run.caching));
    if (!doc) {
      out.push_back(error_line(name, "open", doc.error()));
      continue;
    }
    std::vector<std::string> lines = document_digest(name, *doc, run);
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

}  // namespace veltrin::testing
