#pragma once

namespace mp {

// The two keyboard layouts of the plant's computers: English (US) and Thai
// (Kedmanee). A shortcut letter marked in a caption is pressed by its key on
// either layout, so the program finds the character the same key gives on
// the other layout.
//
// For a character of one layout: the character of the same key (same shift)
// on the other layout, or 0 when the character is on neither. Latin letters
// are taken without regard to case (the unshifted key).
char32_t sameKeyOtherLayout(char32_t c);

}  // namespace mp
