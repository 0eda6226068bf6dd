#include "platform/runtime/number_picture.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace mp {

double roundHalfAway(double n, int decimals) {
    if (!std::isfinite(n)) return n;
    decimals = std::clamp(decimals, -15, 15);
    const double scale = std::pow(10.0, std::abs(decimals));
    const double s = decimals >= 0 ? n * scale : n / scale;
    const double m = std::fabs(s);
    if (!std::isfinite(s) || m >= 4503599627370496.0) return n;  // no fraction left to round
    const double whole = std::floor(m);
    // A half written in decimal is often a hair below .5 in binary (1.005 * 100).
    // The hair is a few units of the last place; capped, so that a large
    // number scaled to many places (2 to 15 places) is not pushed up by it.
    const double tolerance = std::min(m * 4 * DBL_EPSILON, 1e-9);
    const double r = std::copysign(whole + (m - whole + tolerance >= 0.5 ? 1.0 : 0.0), s);
    return decimals >= 0 ? r / scale : r * scale;
}

namespace {

bool isDigitPlace(char c) { return c == '9' || c == '#'; }

// The picture with every digit place showing an asterisk: the number does not fit.
std::string overflow(std::string_view picture) {
    std::string out(picture);
    for (char& c : out)
        if (isDigitPlace(c)) c = '*';
    return out;
}

// |r| with `decimals` places, split at the point.
void digitsOf(double r, int decimals, std::string& whole, std::string& fraction) {
    // 309 digits at most before the point, then the point and the decimals.
    std::string text(static_cast<size_t>(decimals) + 320, '\0');
    const auto end = std::to_chars(text.data(), text.data() + text.size(), std::fabs(r), std::chars_format::fixed,
                                   decimals);
    text.resize(end.ec == std::errc() ? static_cast<size_t>(end.ptr - text.data()) : 0);
    const size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
}

}  // namespace

std::string numberInPicture(double n, std::string_view picture) {
    const size_t point = picture.find('.');
    const std::string_view intPicture = picture.substr(0, point);
    const std::string_view fracPicture = point == std::string_view::npos ? std::string_view() : picture.substr(point + 1);
    const int decimals = static_cast<int>(std::count_if(fracPicture.begin(), fracPicture.end(), isDigitPlace));
    if (!std::isfinite(n)) return overflow(picture);
    const double r = roundHalfAway(n, decimals);
    std::string intDigits, fracDigits;
    digitsOf(r, decimals, intDigits, fracDigits);
    if (intDigits.empty()) return overflow(picture);
    const bool negative = r < 0;  // a number that rounds to zero has no sign
    if (intDigits == "0" && std::none_of(intPicture.begin(), intPicture.end(), isDigitPlace)) intDigits.clear();

    std::string out(picture);
    long next = static_cast<long>(intDigits.size()) - 1;  // next integer digit, from the right
    long leftmost = -1;
    for (long i = static_cast<long>(intPicture.size()) - 1; i >= 0; --i) {
        const char p = intPicture[static_cast<size_t>(i)];
        if (isDigitPlace(p)) {
            out[static_cast<size_t>(i)] = next >= 0 ? intDigits[static_cast<size_t>(next--)] : ' ';
            if (out[static_cast<size_t>(i)] != ' ') leftmost = i;
        } else if (p == ',') {
            out[static_cast<size_t>(i)] = next >= 0 ? ',' : ' ';
        }
    }
    if (next >= 0) return overflow(picture);
    if (negative) {
        if (leftmost <= 0 || out[static_cast<size_t>(leftmost - 1)] != ' ') return overflow(picture);
        out[static_cast<size_t>(leftmost - 1)] = '-';
    }
    size_t f = 0;
    for (size_t i = 0; i < fracPicture.size(); ++i)
        if (isDigitPlace(fracPicture[i])) out[point + 1 + i] = fracDigits[f++];
    return out;
}

}  // namespace mp
