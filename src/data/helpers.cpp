/*
 * Carries out the shared form helpers: numbers turned into zero-filled text of a fixed width,
 * rounding with a half rule chosen through the public CDECCOR, dates worked on through their
 * dd/mm/yyyy text, and bit and hexadecimal conversions. ZERO and ZERO2 both end in zeroFill;
 * EQCHECK compares values by XROUND; BCYEAR uses MONTHNAME; LASTDAY builds its date text with
 * ZERO; HEX2BIN ends in DEC2BIN. The state they read is global: settings() for CFORMAT and CDRV1,
 * Publics for CDECCOR, the day clock for TDELAY, and operatorUi() for the dialogs of EQCHECK,
 * GETDAY and SHOWIMAGE.
 */
#include "data/helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "settings/settings.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/publics.h"
#include "platform/runtime/text.h"

namespace mp {

namespace {

// Zeros in front, then the rightmost `width` characters.
std::string zeroFill(const std::string& text, int width) {
    // Prepending `width` zeros makes the text at least `width` long before the cut: "-5" at 4
    // becomes "0000-5", then "00-5".
    if (width <= 0) return "";
    const std::string padded = std::string(static_cast<size_t>(width), '0') + text;
    return padded.substr(padded.size() - static_cast<size_t>(width));
}

// An unset public, a value that is not text, or an empty text all count as no; only a capital 'Y'
// at the start counts as yes.
bool cdeccorIsYes() {
    const auto v = Publics::instance().get("CDECCOR");
    return v && v->isText() && !v->text().empty() && v->text()[0] == 'Y';
}

}  // namespace

std::string ZERO(double n, int width) {
    // A negative width here makes zero stars, not an invalid length.
    if (!std::isfinite(n)) return std::string(static_cast<size_t>(std::max(width, 0)), '*');
    const double whole = std::trunc(n);
    char buf[320];  // every digit of the largest number, 309 of them, and the sign
    // A -0.0, such as the trunc of -0.4, is printed as 0 so that it shows no "-0"; fixed format at
    // precision 0 writes every integer digit of the double exactly, so 1e300 ends in the digits it
    // is really held with.
    const auto end = std::to_chars(buf, buf + sizeof buf, whole == 0 ? 0.0 : whole, std::chars_format::fixed, 0).ptr;
    return zeroFill(std::string(buf, end), width);
}

std::string ZERO2(double n, int width) {
    // With a picture of "999999.9", 12.34 becomes "    12.3", then "12.3" once trimmed, then
    // "000012.3" at width 8; an overflow keeps the picture's stars.
    return zeroFill(trim(numberInPicture(n, settings().CFORMAT)), width);
}

double XROUND(double n, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double m = std::fabs(n) * scale;
    // No fraction left to round (a number held to its last place already),
    // or a place so far left of the point that nothing is left of the number.
    if (!std::isfinite(m) || m >= 4503599627370496.0) return n;
    if (scale == 0) return std::copysign(0.0, n);
    // The magnitude is rounded and the sign is put back afterwards, so halves behave the same on
    // both sides of zero: 0.125 at 2 places gives m = 12.5 with fraction 0.5, which is not above
    // 0.5, so the result is 0.12, or 0.13 when CDECCOR is "Y".
    const double whole = std::floor(m);
    const double fraction = m - whole;
    const bool up = cdeccorIsYes() ? fraction >= 0.499999 : fraction > 0.5;
    m = up ? whole + 1 : whole;
    const double result = std::copysign(m / scale, n);
    return std::round(result * scale) / scale;  // remove the noise of the division
}

bool EQCHECK(const std::string& message, double a, double b, bool skip) {
    // With `skip` set the values are neither rounded nor compared, and no message is shown.
    if (skip || XROUND(a, 2) == XROUND(b, 2)) return true;
    operatorUi().message(message, T("  ส่วนตรวจสอบความถูกต้อง"));
    return false;
}

long SELCOLOR(bool deleted) { return deleted ? 255 : 0; }

std::string MONTHNAME(int month) {
    static const char* const kNames[12] = {
        "มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน",
        "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม",
    };
    // Any month outside 1..12 gives the empty text, which is why 0 and 13 are safe to pass.
    return month >= 1 && month <= 12 ? T(kNames[month - 1]) : std::string();
}

std::string BCYEAR(Date d) {
    if (d.isEmpty()) return "";
    const std::string t = d.toText();  // dd/mm/yyyy
    char year[16];
    // The Buddhist-era year is the Gregorian year plus 543, so 2016 gives 2559; "%4d" pads it to
    // four places.
    std::snprintf(year, sizeof year, "%4d", static_cast<int>(numberOf(t.substr(6, 4))) + 543);
    return T("วันที่") + "  " + t.substr(0, 2) + "  " + MONTHNAME(static_cast<int>(numberOf(t.substr(3, 2)))) +
           "  " + T("พ.ศ.") + year;
}

Date FIRSTDAY(Date d) {
    if (d.isEmpty()) return d;
    // The day part is replaced by "01": "17/09/2016" becomes "01/09/2016".
    return Date::parse("01/" + d.toText().substr(3));
}

Date LASTDAY(Date d) {
    if (d.isEmpty()) return d;
    const std::string t = d.toText();
    const double month = numberOf(t.substr(3, 2));
    const double year = numberOf(t.substr(6, 4));
    // The last day is found as the first day of the next month minus one day; December moves to
    // 01/01 of the next year, so 31/12/2069 goes through "01/01/2070", and September goes through
    // "01/10/2016".
    const Date next = t.substr(3, 2) == "12" ? Date::parse("01/01/" + ZERO(year + 1, 4))
                                             : Date::parse("01/" + ZERO(month + 1, 2) + "/" + t.substr(6, 4));
    return next.addDays(-1);
}

int BIN2DEC(std::string_view bits) {
    // Only the last 8 characters count, and anything other than '1' counts as 0: "110000000" keeps
    // "10000000", which is 128, and "2x1" becomes "000002x1", which is 1.
    const std::string last8 = zeroFill(trim(bits), 8);
    int value = 0;
    for (int k = 0; k < 8; ++k)
        if (last8[7 - k] == '1') value += 1 << k;
    return value;
}

std::string DEC2BIN(double n) {
    std::string bits;
    // Greedy subtraction from 128 down to 1: 1000 stays at or above every weight and gives
    // "11111111"; 5.9 takes 4 and then 1, its 0.9 left over, and gives "00000101".
    for (int value = 128; value >= 1; value /= 2) {
        if (n >= value) {
            bits += '1';
            n -= value;
        } else {
            bits += '0';
        }
    }
    return bits;
}

// Taken from the left, each character multiplying what went before by 16:
// the same sum as weighting from the right, and leading zeros of a long text
// never meet a weight beyond the largest number.
double HEX2DEC(std::string_view hex) {
    double value = 0;
    for (const char c : hex) {
        // A character that is not a hexadecimal digit still shifts the sum by 16 with a digit of
        // 0: "1f" gives 1*16 + 0 = 16.
        int digit = 0;
        if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= '0' && c <= '9')
            digit = c - '0';
        value = value * 16 + digit;
    }
    return value;
}

std::string HEX2BIN(std::string_view hexChar) {
    if (hexChar.size() == 1 && hexChar[0] >= 'A' && hexChar[0] <= 'F') return DEC2BIN(hexChar[0] - 'A' + 10);
    return DEC2BIN(numberOf(hexChar));
}

void TDELAY(double seconds) {
    DayClock& clock = dayClock();
    const double start = clock.seconds();
    // Each pause lasts at most 10 ms and never more than what is left of the wait; a zero or
    // negative wait never enters the loop.
    for (double gone = 0; gone < seconds; gone = elapsedSeconds(start, clock.seconds()))
        clock.pause(std::min(0.01, seconds - gone));
}

Date GETDAY(const std::string& title, const std::string& label, Date date) {
    return operatorUi().askDate(title, label, date);
}

void SHOWIMAGE(const std::string& file, const std::string& title) {
    const std::string wanted = findFile(settings().CDRV1 + "IMAGE\\" + trim(file));
    // An empty trimmed name, or a wanted file that does not exist, shows library\noimage.bmp
    // instead.
    const std::string path = !trim(file).empty() && fileExists(wanted) ? wanted : findFile(".\\library\\noimage.bmp");
    operatorUi().showPicture("  " + title, path);
}

Value SPLIT(std::string_view text, int n, std::string_view separator, std::string_view kind) {
    const std::string sep = separator.empty() ? std::string(",") : std::string(separator);
    // The separator is appended so that the last field also ends at a separator; a `n` below 1
    // skips the loop and leaves the field empty.
    const std::string list = std::string(text) + sep;
    std::string field;
    size_t start = 0;
    for (int i = 1; n >= 1; ++i) {
        const size_t end = list.find(sep, start);
        if (end == std::string::npos) break;  // fewer than n fields
        if (i == n) {
            field = list.substr(start, end - start);
            break;
        }
        start = end + sep.size();
    }
    if (kind.empty() || (kind[0] != 'N' && kind[0] != 'n')) return Value(field);
    std::string digits;
    // Everything other than digits, '.', '+' and '-' is dropped from the trimmed field: " 12 kg "
    // gives 12, and "Sand 1,200.5" gives 1200.5.
    for (char c : trim(field))
        if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') digits += c;
    return Value(numberOf(digits));
}

}  // namespace mp
