/*
 * Implements the blank-trimming, upper-casing, name-comparing and padding helpers on byte strings,
 * each working one byte at a time and returning a new string.
 */
#include "platform/runtime/text.h"

namespace mp {

// trimLeft's result is passed to trimRight as a view, so "  ab  " becomes "ab  " and then "ab".
std::string trim(std::string_view s, std::string_view blanks) { return trimRight(trimLeft(s, blanks), blanks); }

std::string trimLeft(std::string_view s, std::string_view blanks) {
    const size_t first = s.find_first_not_of(blanks);
    // A text of blanks only, or an empty one, has no first non-blank and gives an empty string.
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string trimRight(std::string_view s, std::string_view blanks) {
    const size_t last = s.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// An empty text has no character outside `blanks`, so it counts as blank.
bool isBlank(std::string_view s, std::string_view blanks) { return s.find_first_not_of(blanks) == std::string_view::npos; }

namespace {

// Only the bytes 'a' to 'z' change; bytes above 127 fall outside that range whether char is signed
// or not, so they stay.
char upperOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperOf(c);
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperOf(a[i]) != upperOf(b[i])) return false;
    return true;
}

std::string padRight(std::string_view s, size_t width) {
    std::string out(s);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string padLeft(std::string_view s, size_t width) {
    // padLeft("7", 3) gives "  7".
    return s.size() >= width ? std::string(s) : std::string(width - s.size(), ' ') + std::string(s);
}

std::string fixedWidth(std::string_view s, size_t width) {
    // substr caps the cut at the text's length, and resize fills the rest with blanks: "abcdef" at
    // width 4 gives "abcd", and "ab" at width 4 gives "ab  ".
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace mp
