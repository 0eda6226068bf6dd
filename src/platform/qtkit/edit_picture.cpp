/*
 * Decides, position by position, what an entry with an edit picture lets the operator type and how
 * its buffer is laid out. The constructor splits a leading "@" function part, where "!" turns on
 * upper case, from the template, and decides whether the picture is numeric. editable and accept
 * answer for one position; nextEditable and previousEditable move the cursor over literals. shape
 * cuts or pads text to the buffer length and writes the literals back in, or for a numeric picture
 * reads the value and lays it out again through formatNumber.
 */
#include "platform/qtkit/edit_picture.h"

#include "platform/runtime/number_picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cwctype>

namespace mp {
namespace {

// Template letters mark positions the operator types into; any other template character is a
// literal that stays in place.
bool isTemplateChar(char32_t t) {
    switch (t) {
    case U'9': case U'#': case U'A': case U'L': case U'N': case U'X': case U'!':
        return true;
    default:
        return false;
    }
}

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// iswalpha follows the current locale; the block U+0E01 to U+0E5B is added so Thai characters
// count as letters regardless of it.
bool isLetter(char32_t c) { return std::iswalpha(static_cast<wint_t>(c)) || (c >= 0x0E01 && c <= 0x0E5B); }

// ASCII only: other characters, Thai among them, come back unchanged, so Thai typed into an
// upper-case entry stays as typed.
char32_t upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }

// Each byte becomes one code point of the same value, so a code page 874 string keeps its byte
// values instead of being decoded.
std::u32string widen(const std::string& s) {
    std::u32string out;
    for (unsigned char ch : s) out.push_back(ch);
    return out;
}

// Decimals of a number template: the positions after its ".".
int decimalsOf(const std::string& tpl) {
    size_t dot = tpl.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(tpl.size() - dot - 1);
}

}  // namespace

EditPicture::EditPicture(const std::string& picture, size_t length, bool numericValue) {
    std::string tpl = picture;
    // For "@! 999" the function part is "!" and the template "999"; "@!" alone has no space, so
    // the template is empty and the whole buffer is free text.
    if (!tpl.empty() && tpl[0] == '@') {
        size_t end = tpl.find(' ');
        std::string functions = tpl.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        m_upper = functions.find('!') != std::string::npos;
        tpl = end == std::string::npos ? std::string() : tpl.substr(end + 1);
    }
    m_template = widen(tpl);
    // A digit-only picture stays text unless the caller passes numericValue or it has a point:
    // "999999.9" is numeric, "999" alone is not.
    bool numberChars = !tpl.empty() && tpl.find_first_not_of("9#.,") == std::string::npos;
    m_numeric = numberChars && (numericValue || tpl.find('.') != std::string::npos);
    // At least as long as the template, so every template position has a buffer position.
    m_length = std::max(length, m_template.size());
}

char32_t EditPicture::templateAt(size_t pos) const {
    if (pos < m_template.size()) return m_template[pos];
    // An empty template makes every position free text ('X'); past a non-empty template 0 is
    // returned, which is no template letter, so those positions are not editable.
    return m_template.empty() ? U'X' : 0;  // past a template: not editable
}

bool EditPicture::editable(size_t pos) const {
    if (pos >= m_length) return false;
    // Numbers are typed as free text across the whole buffer and laid out by shape on leaving, so
    // the point and commas never block a position.
    if (m_numeric) return true;
    return isTemplateChar(templateAt(pos));
}

char32_t EditPicture::accept(size_t pos, char32_t c) const {
    // A result of 0 means the key is refused; control characters below space are refused at every
    // position.
    if (!editable(pos) || c < 0x20) return 0;
    if (m_numeric) return (isAsciiDigit(c) || c == U'.' || c == U'-' || c == U' ') ? c : 0;
    char32_t t = templateAt(pos);
    switch (t) {
    case U'9': return isAsciiDigit(c) ? c : 0;
    case U'#': return (isAsciiDigit(c) || c == U' ' || c == U'+' || c == U'-' || c == U'.') ? c : 0;
    case U'A': return isLetter(c) ? (m_upper ? upper(c) : c) : 0;
    case U'N': return (isLetter(c) || isAsciiDigit(c)) ? (m_upper ? upper(c) : c) : 0;
    // Only T, F, Y and N pass, stored in upper case whatever the "!" function says.
    case U'L': {
        char32_t u = upper(c);
        return (u == U'T' || u == U'F' || u == U'Y' || u == U'N') ? u : 0;
    }
    case U'!': return upper(c);
    default: return m_upper ? upper(c) : c;  // 'X' and the free buffer
    }
}

size_t EditPicture::nextEditable(size_t pos) const {
    while (pos < m_length && !editable(pos)) ++pos;
    // Returns m_length when nothing editable remains, so the cursor parks at the end of the
    // buffer.
    return pos < m_length ? pos : m_length;
}

// Returns npos when nothing editable lies before pos; in "99/99/9999" from 3 it steps over the "/"
// at 2 and returns 1.
size_t EditPicture::previousEditable(size_t pos) const {
    while (pos > 0) {
        --pos;
        if (editable(pos)) return pos;
    }
    return std::u32string::npos;
}

std::u32string EditPicture::shape(const std::u32string& text) const {
    if (m_numeric) {
        std::string ascii;
        for (char32_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : ' ');
        // Non-ASCII characters become spaces so strtod reads only the number; text with no digit
        // gives a blank buffer rather than a zero.
        if (ascii.find_first_of("0123456789") == std::string::npos) return std::u32string(m_length, U' ');
        std::string tpl(m_template.begin(), m_template.end());
        return widen(formatNumber(std::strtod(ascii.c_str(), nullptr), tpl));
    }
    // Cut or space-padded to exactly m_length, then literals are written over it: "01" in
    // "99/99/9999" becomes "01/  /    ".
    std::u32string out = text.substr(0, m_length);
    out.resize(m_length, U' ');
    for (size_t i = 0; i < m_template.size() && i < m_length; ++i)
        if (!isTemplateChar(m_template[i])) out[i] = m_template[i];
    return out;
}

std::string EditPicture::formatNumber(double value, const std::string& picture) {
    std::string_view tpl = picture;
    // A "@" function part is skipped up to its space; with no space the picture is taken as empty.
    if (!tpl.empty() && tpl[0] == '@') {
        const size_t end = tpl.find(' ');
        tpl = end == std::string_view::npos ? std::string_view() : tpl.substr(end + 1);
    }
    return numberInPicture(value, tpl);
}

}  // namespace mp
