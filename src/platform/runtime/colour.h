#pragma once

#include <cstdint>

namespace mp {

// A colour as the plant's settings, forms and screens give it: the Windows
// colour value of RGB(r, g, b), red in the low byte, blue in the third. A
// colour can also be "none": the control keeps its own. The screens turn it
// into a Qt colour in one place (qtkit's toQColor).
class Colour {
public:
    constexpr Colour() = default;  // none
    // A Windows colour value (as MAIN.INI's colour settings and SELCOLOR give
    // it); a negative value is none.
    static constexpr Colour fromValue(long value) { return Colour(value < 0 ? kNone : value & 0xFFFFFF); }

    constexpr bool isSet() const { return m_value != kNone; }
    constexpr int red() const { return static_cast<int>(m_value & 0xFF); }
    constexpr int green() const { return static_cast<int>((m_value >> 8) & 0xFF); }
    constexpr int blue() const { return static_cast<int>((m_value >> 16) & 0xFF); }
    // The Windows colour value; -1 for none.
    constexpr long value() const { return m_value; }

    constexpr bool operator==(const Colour& o) const { return m_value == o.m_value; }
    constexpr bool operator!=(const Colour& o) const { return m_value != o.m_value; }

private:
    static constexpr long kNone = -1;
    constexpr explicit Colour(long value) : m_value(value) {}
    long m_value = kNone;
};

// RGB(r, g, b); each part is cut to 0..255.
constexpr Colour rgb(int r, int g, int b) {
    return Colour::fromValue(static_cast<long>(r & 0xFF) | (static_cast<long>(g & 0xFF) << 8) |
                             (static_cast<long>(b & 0xFF) << 16));
}

// The colours of one row of a list: as it stands and while highlighted.
// A colour left as none keeps the list's own.
struct RowColours {
    Colour text, background, highlightedText, highlightedBackground;
};

}  // namespace mp
