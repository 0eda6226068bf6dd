#include "platform/runtime/keyboard_layout.h"

#include <gtest/gtest.h>

namespace mp {
namespace {

// The shortcut letters of the program's captions and a few others, both ways.
TEST(KeyboardLayout, SameKeyOnTheOtherLayout) {
    struct Case {
        char32_t typed, other;
    };
    const Case cases[] = {
        {U'ต', U'9'},  // "&ตกลง"
        {U'ย', U'p'},  // "&ยกเลิก"
        {U'ก', U'd'},  // "&กลับสู่โปรแกรม"
        {U'ด', U'f'},  // "รหัสเ&ดิม"
        {U'ห', U's'},  // "รหัสใ&หม่"
        {U'ท', U'm'},  // "&ทวนรหัสใหม่"
        {U'ร', U'i'},  // "&รหัสผ่าน"
        {U'อ', U'v'},  // "&อำนาจ", "&ออก"
        {U'ฎ', U'E'},  // a shifted key keeps its shift
        {U's', U'ห'},  // "&Save" on the Thai layout
        {U'S', U'ห'},  // a capital letter is its key
        {U'1', U'ๅ'},
    };
    for (const Case& c : cases) EXPECT_EQ(sameKeyOtherLayout(c.typed), c.other) << static_cast<int>(c.typed);
}

TEST(KeyboardLayout, CharactersOnNoKeyHaveNone) {
    for (char32_t c : {U'\0', U' ', U'€', U'中'}) EXPECT_EQ(sameKeyOtherLayout(c), 0u) << static_cast<int>(c);
}

}  // namespace
}  // namespace mp
