/*
 * Holds the shared helpers of the print job: the recording's word for each alignment, the clamped
 * left edge of a placed text, and the choice of an installed printer, first by whole name and then
 * by part of a name, ignoring case in both.
 */
#include "reports/print_job.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cctype>

namespace mp {

const char* alignWord(TextAlign align) {
    switch (align) {
        case TextAlign::Begins: return "begins";
        case TextAlign::Ends: return "ends";
        case TextAlign::Centred: return "centred";
    }
    return "begins";
}

int textLeft(int column, int textWidth, TextAlign align) {
    int left = column;
    if (align == TextAlign::Ends) left = column - textWidth;
    // Halving truncates: a text 41 dots wide centred at 100 begins at 100 - 20 = 80.
    if (align == TextAlign::Centred) left = column - textWidth / 2;
    return std::max(0, left);
}

namespace {

}  // namespace

std::optional<size_t> findPrinter(const std::vector<std::string>& installed, const std::string& wanted) {
    const std::string w = upper(wanted);
    for (size_t i = 0; i < installed.size(); ++i)
        if (upper(installed[i]) == w) return i;
    // This second pass runs only after no name matched whole, so a whole-name match later in the
    // list wins over an earlier partial one.
    for (size_t i = 0; i < installed.size(); ++i)
        if (upper(installed[i]).find(w) != std::string::npos) return i;
    return std::nullopt;
}

}  // namespace mp
