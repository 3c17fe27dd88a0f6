/*
 * Builds the fallback alphabets as a compile-time table and exports a copy, so a malformed entry
 * stops the build instead of reaching a caller.
 */
#include "alphabets/builtinalphabets.h"

#include <algorithm>

#include "text/utf16.h"

namespace quillora {

namespace {

// Entries 11 and 17 are the same alphabet on purpose: both are offered.
constexpr std::array<std::u16string_view, BuiltInAlphabetCount> Table = {
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZ",         u"abcdefghijklmnopqrstuvwxyz",
    u"ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ",       u"αв¢∂єƒgнιנкℓмησρqяѕтυνωχｿz",
    u"汉ßçற€Ŧgђ♪נкℓ๓η☼φ¶я$♀υ√ЩﾒΨ乙",       u"ÁßČÐΞŦĞℋℐĴҜĹℳПŐ℘QℛŚŤÚVŴЖŶŹ",
    u"ค๒ςﾜƹŦﻮђเןкl๓ภ๏קợгร╬ยงฬץאz",         u"ábćdểfghíjklmńőpqŕکtừvwxýź",
    u"ﾑ乃cd乇ｷgんﾉﾌズﾚﾶ刀۞ｱq尺丂ｲu√wﾒﾘ乙", u"ⓐⓑ©ⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧ㋡ⓩ",
    u"Åß©ÐËƒghîjklmnøpq®§tµvwxyz",         u"αьсdєƒghιjklмиoρqяstuvwxyz",
    u"äbcd૯₤gસijk£mரøρqЯş┼uvwxyz",         u"αbcdєƒgЋijкłмиøρqяsŧuvwxyz",
    u"ค๒cÐєŦ๔ђเjkl♏ทԾpqгร†บvพxyz",         u"ДβcĐ€fgĦïjklmnØpqrﯼŦuvwχyz",
    u"Åß©ÐËƒghîjklmnøpq®§tµvwxyz",         u"Ǻbcd€fgЋijklмпØρqЯکTÜvwxyz",
};

// Size counts UTF-16 units, not letters: 24 letters plus one surrogate pair also make 26, so only
// the surrogate test rejects that entry.
static_assert(std::ranges::all_of(Table, [](std::u16string_view entry) {
  return entry.size() == 26 && std::ranges::none_of(entry, text::utf16::IsSurrogate);
}));
static_assert(Table[10] == Table[16]);

}  // namespace

// Constant initialization lets other files' static initializers read the table already filled.
constinit const std::array<std::u16string_view, BuiltInAlphabetCount> BuiltInAlphabets = Table;

}  // namespace quillora
