#include "platform/runtime/keyboard_layout.h"

#include <cstddef>

namespace mp {
namespace {

// The keys of a PC keyboard row by row, unshifted then shifted: what each
// gives on the US layout and on the Thai Kedmanee layout, in the same order.
const char32_t kUs[] =
    U"`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"
    U"~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
const char32_t kThai[] =
    U"_ๅ/-ภถุึคตจขชๆไำพะัีรนยบลฃฟหกดเ้่าสวงผปแอิืทมใฝ"
    U"%+๑๒๓๔ู฿๕๖๗๘๙๐\"ฎฑธํ๊ณฯญฐ,ฅฤฆฏโฌ็๋ษศซ.()ฉฮฺ์?ฒฬฦ";

constexpr size_t kKeys = sizeof kUs / sizeof kUs[0] - 1;
static_assert(sizeof kThai / sizeof kThai[0] - 1 == kKeys, "one Thai character per key and shift");

char32_t lowerLatin(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

}  // namespace

char32_t sameKeyOtherLayout(char32_t c) {
    const char32_t latin = lowerLatin(c);
    for (size_t i = 0; i < kKeys; ++i) {
        if (kUs[i] == latin) return kThai[i];
        if (kThai[i] == c) return kUs[i];
    }
    return 0;
}

}  // namespace mp
