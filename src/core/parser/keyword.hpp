// The keyword vocabulary shared by the object tokenizer, the content lexer and the CMap parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/bytes.hpp"

namespace veltrin {

// Every named keyword with its bytes, in declaration order; `Unknown` follows them.
#define VELTRIN_KEYWORDS(X) \
  X(ArrayStart, "[") \
  X(ArrayEnd, "]") \
  X(DictStart, "<<") \
  X(DictEnd, ">>") \
  X(BraceOpen, "{") \
  X(BraceClose, "}") \
  X(True, "true") \
  X(False, "false") \
  X(Null, "null") \
  X(Obj, "obj") \
  X(EndObj, "endobj") \
  X(R, "R") \
  X(Stream, "stream") \
  X(EndStream, "endstream") \
  X(Xref, "xref") \
  X(Trailer, "trailer") \
  X(StartXref, "startxref") \
  X(Q, "Q") \
  X(Qq, "q") \
  X(Cm, "cm") \
  X(Ww, "w") \
  X(J, "J") \
  X(Jj, "j") \
  X(M, "M") \
  X(D, "d") \
  X(Ri, "ri") \
  X(I, "i") \
  X(Gs, "gs") \
  X(Mm, "m") \
  X(L, "l") \
  X(C, "c") \
  X(V, "v") \
  X(Y, "y") \
  X(H, "h") \
  X(Re, "re") \
  X(S, "S") \
  X(Ss, "s") \
  X(F, "F") \
  X(Ff, "f") \
  X(FStar, "f*") \
  X(B, "B") \
  X(BStar, "B*") \
  X(Bb, "b") \
  X(BbStar, "b*") \
  X(N, "n") \
  X(WClip, "W") \
  X(WStar, "W*") \
  X(BT, "BT") \
  X(ET, "ET") \
  X(Tc, "Tc") \
  X(Tw, "Tw") \
  X(Tz, "Tz") \
  X(TL, "TL") \
  X(Tf, "Tf") \
  X(Tr, "Tr") \
  X(Ts, "Ts") \
  X(Td, "Td") \
  X(TD, "TD") \
  X(Tm, "Tm") \
  X(TStar, "T*") \
  X(Tj, "Tj") \
  X(TJ, "TJ") \
  X(Quote, "'") \
  X(DoubleQuote, "\"") \
  X(CS, "CS") \
  X(Cs, "cs") \
  X(SC, "SC") \
  X(SCN, "SCN") \
  X(Sc, "sc") \
  X(Scn, "scn") \
  X(G, "G") \
  X(Gg, "g") \
  X(RG, "RG") \
  X(Rg, "rg") \
  X(K, "K") \
  X(Kk, "k") \
  X(Do, "Do") \
  X(BI, "BI") \
  X(ID, "ID") \
  X(EI, "EI") \
  X(MP, "MP") \
  X(DP, "DP") \
  X(BMC, "BMC") \
  X(BDC, "BDC") \
  X(EMC, "EMC") \
  X(Sh, "sh") \
  X(D0, "d0") \
  X(D1, "d1") \
  X(BX, "BX") \
  X(EX, "EX") \
  X(BeginCMap, "begincmap") \
  X(EndCMap, "endcmap") \
  X(UseCMap, "usecmap") \
  X(BeginCodeSpaceRange, "begincodespacerange") \
  X(EndCodeSpaceRange, "endcodespacerange") \
  X(BeginBfChar, "beginbfchar") \
  X(EndBfChar, "endbfchar") \
  X(BeginBfRange, "beginbfrange") \
  X(EndBfRange, "endbfrange") \
  X(BeginCidChar, "begincidchar") \
  X(EndCidChar, "endcidchar") \
  X(BeginCidRange, "begincidrange") \
  X(EndCidRange, "endcidrange") \
  X(BeginNotDefChar, "beginnotdefchar") \
  X(EndNotDefChar, "endnotdefchar") \
  X(BeginNotDefRange, "beginnotdefrange") \
  X(EndNotDefRange, "endnotdefrange") \
  X(Begin, "begin") \
  X(End, "end") \
  X(Def, "def") \
  X(Bind, "bind") \
  X(Dup, "dup") \
  X(Exch, "exch") \
  X(Pop, "pop") \
  X(Index, "index") \
  X(Roll, "roll") \
  X(Copy, "copy") \
  X(Clear, "clear") \
  X(Count, "count") \
  X(Dict, "dict") \
  X(Get, "get") \
  X(Put, "put") \
  X(Known, "known") \
  X(Where, "where") \
  X(CurrentDict, "currentdict") \
  X(If, "if") \
  X(IfElse, "ifelse") \
  X(For, "for") \
  X(Loop, "loop") \
  X(Repeat, "repeat") \
  X(Exit, "exit") \
  X(Exec, "exec") \
  X(Array, "array") \
  X(PsString, "string") \
  X(Length, "length") \
  X(GetInterval, "getinterval") \
  X(PutInterval, "putinterval") \
  X(Aload, "aload") \
  X(Astore, "astore") \
  X(DefineFont, "definefont") \
  X(FindFont, "findfont") \
  X(MakeFont, "makefont") \
  X(ScaleFont, "scalefont") \
  X(SetFont, "setfont") \
  X(CurrentFont, "currentfont") \
  X(FontDirectory, "FontDirectory") \
  X(Eexec, "eexec") \
  X(CurrentFile, "currentfile") \
  X(CloseFile, "closefile") \
  X(ReadOnly, "readonly") \
  X(ExecuteOnly, "executeonly") \
  X(NoAccess, "noaccess") \
  X(Mark, "mark") \
  X(CountToMark, "counttomark") \
  X(ClearToMark, "cleartomark") \
  X(Load, "load") \
  X(Store, "store") \
  X(Save, "save") \
  X(Restore, "restore") \
  X(SetGlobal, "setglobal") \

enum class KeywordId : std::uint8_t {
#define VELTRIN_KEYWORD_ENUM(name, bytes) name,
  VELTRIN_KEYWORDS(VELTRIN_KEYWORD_ENUM)
#undef VELTRIN_KEYWORD_ENUM
  Unknown,
};

inline constexpr std::size_t kNamedKeywordCount = static_cast<std::size_t>(KeywordId::Unknown);

class Keyword {
 public:
  Keyword() : id_(KeywordId::Unknown) {}
  Keyword(KeywordId id) : id_(id) {}  // NOLINT: a named keyword converts implicitly
  static Keyword unknown(ByteView bytes) {
    Keyword k;
    k.unknown_.assign(bytes.begin(), bytes.end());
    return k;
  }

  // The named keyword whose bytes equal the input exactly, otherwise Unknown holding a copy.
  static Keyword from_bytes(ByteView bytes);
  // The fixed bytes of a named keyword, or the held bytes of Unknown.
  ByteView as_bytes() const;
  KeywordId id() const { return id_; }
  bool is(KeywordId id) const { return id_ == id; }
  // Debugging text used in error messages: the variant name, and for Unknown
  // "Unknown([b1, b2, ...])" with the bytes in decimal.
  std::string debug_text() const;

  bool operator==(const Keyword& other) const = default;

 private:
  KeywordId id_;
  // Bytes of an Unknown keyword; empty (and unallocated) for a named one. A vector rather than
  // a string so that moving a keyword token copies three pointers and never its bytes.
  Bytes unknown_;
};

}  // namespace veltrin
