#pragma once

// Text helpers for code page 874 text as the tables, the forms and MAIN.INI
// hold it: one byte a character, blanks as padding. Thai letters have no
// case, so upper case touches the ASCII letters only.

#include <string>
#include <string_view>

namespace mp {

// The blank that pads fields, and the blanks of a line in a text file.
constexpr std::string_view kBlank = " ";
constexpr std::string_view kBlanksAndTabs = " \t";

// Without the leading and trailing characters of `blanks` (ALLTRIM, LTRIM, RTRIM).
std::string trim(std::string_view s, std::string_view blanks = kBlank);
std::string trimLeft(std::string_view s, std::string_view blanks = kBlank);
std::string trimRight(std::string_view s, std::string_view blanks = kBlank);

// True for an empty text and one of `blanks` only.
bool isBlank(std::string_view s, std::string_view blanks = kBlank);

// UPPER in code page 874: "a" to "z" become capitals, every other byte
// (digits, signs, Thai letters and marks) stays as it is.
std::string upper(std::string_view s);
// Names (aliases, fields, files, settings) compared without regard to case.
bool sameName(std::string_view a, std::string_view b);

// Blank-filled to at least `width`: the text left-aligned (padRight) or
// right-aligned (padLeft); a longer text is kept whole.
std::string padRight(std::string_view s, size_t width);
std::string padLeft(std::string_view s, size_t width);
// Exactly `width` characters: cut, or blank-filled on the right, as a
// character field stores a text.
std::string fixedWidth(std::string_view s, size_t width);

}  // namespace mp
