// Tests on CMap names that decide which code map a font gets. The core reads no CMap files:
// a name either selects an identity map, a two-byte map of a listed character collection, or
// nothing.
#pragma once

#include <string_view>

namespace veltrin {

struct CMapDB {
  // The name ends in "V": the "-V" maps and "OneByteIdentityV".
  static bool is_vertical(std::string_view name);
  // Identity-H, Identity-V, DLIdent-H, DLIdent-V.
  static bool is_identity_cmap(std::string_view name);
  // OneByteIdentityH, OneByteIdentityV.
  static bool is_identity_cmap_byte(std::string_view name);
  // The 26 predefined maps whose codes are all two bytes and are taken as their own CIDs.
  static bool is_cjk_2byte_cmap(std::string_view name);
  // The ones among them whose codes are Unicode text, UCS-2 or UTF-16 code units: "UniJIS-UCS2-H",
  // "UniGB-UTF16-V", ... (the "Uni" maps). Their code, taken as its CID, is the character.
  static bool is_unicode_cmap(std::string_view name);
};

}  // namespace veltrin
