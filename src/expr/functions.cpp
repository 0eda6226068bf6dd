/*
 * Implements the built-in functions of form expressions and the helpers they share. A static table
 * of standard functions seeds one lazily built registry keyed by upper-case name. Each table row
 * gives a function's accepted argument counts and its error subcode. registerFunction and
 * findFunction both go through that same registry. Each function checks the kind of each argument
 * through the arg, numberArg and textArg helpers, and reports bad input by throwing CallFault
 * through argumentError, stringOverflow or numericOverflow. Texts that functions build are held to
 * kMaxText bytes, and STR, STRZERO and TRANSFORM all format numbers through formatStr, so they
 * round alike.
 */
#include "expr/functions.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/text.h"

namespace mp::expr {
namespace {

using Registry = std::unordered_map<std::string, FunctionEntry>;

// Changes only the bytes A to Z, so bytes outside ASCII, such as single-byte Thai letters, pass
// through unchanged.
std::string lowerAscii(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return u;
}

// A count that a text function is asked for, limited to the longest text.
size_t countArg(const Arguments& args, size_t i) {
    // Zero and negative counts give 0, and anything above kMaxText is cut to kMaxText, so
    // LEFT('ABC',9) returns the whole text rather than failing.
    long long n = wholeNumber(numberArg(args, i));
    return n <= 0 ? 0 : static_cast<size_t>(std::min<long long>(n, static_cast<long long>(kMaxText)));
}

// The length of a text a function is asked to build: beyond the longest
// text is a string overflow, not a silent cut.
size_t lengthArg(const Arguments& args, size_t i) {
    long long n = wholeNumber(numberArg(args, i));
    // Unlike countArg, an oversized length throws before anything is allocated, so
    // SPACE(1000000000) raises a string overflow instead of trying to build the text.
    if (n > static_cast<long long>(kMaxText)) stringOverflow();
    return n <= 0 ? 0 : static_cast<size_t>(n);
}

// Final check for texts built in pieces: throws when the finished result exceeds kMaxText.
std::string checked(std::string s) {
    if (s.size() > kMaxText) stringOverflow();
    return s;
}

// Fixed-point text with `decimals` places, independent of the C locale.
// Requires a finite number; the largest has 309 digits before the point.
std::string fixed(double n, int decimals) {
    // decimals plus 320 bytes covers the sign, 309 integer digits and the point; formatStr, the
    // caller, clamps decimals to 30.
    std::string buf(static_cast<size_t>(decimals) + 320, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n, std::chars_format::fixed, decimals);
    // Trims the buffer to the characters to_chars actually wrote.
    buf.resize(static_cast<size_t>(r.ptr - buf.data()));
    return buf;
}

// ---- numbers ----------------------------------------------------------------

Value fnStr(const Arguments& a) {
    double n = numberArg(a, 0);
    // Without a length, STR uses the default layout; otherwise the length is checked against
    // kMaxText and decimals default to 0.
    if (arg(a, 1).isNil()) return formatStrDefault(n);
    return formatStr(n, static_cast<int>(lengthArg(a, 1)), intArg(a, 2, 0));
}

// STR with leading zeros in place of the leading blanks; a minus sign goes first.
Value fnStrZero(const Arguments& a) {
    // Builds the STR text first, then rewrites its blanks: for STRZERO(-5,5), STR gives "   -5",
    // the blanks become "000-5", and swapping the first character with the sign yields "-0005".
    std::string s = fnStr(a).text();
    size_t firstNonBlank = s.find_first_not_of(' ');
    // An all-blank text, including an empty one, and an asterisk overflow text are returned as
    // they are.
    if (firstNonBlank == std::string::npos || s[firstNonBlank] == '*') return s;
    bool negative = s[firstNonBlank] == '-';
    for (size_t i = 0; i < firstNonBlank; ++i) s[i] = '0';
    if (negative) std::swap(s[0], s[firstNonBlank]);
    return s;
}

Value fnRound(const Arguments& a) {
    return roundHalfAway(numberArg(a, 0), intArg(a, 1));
}

// MAX and MIN of two numbers or two dates.
Value extreme(const Arguments& a, bool greatest) {
    // Ties return the left argument; two numbers or two dates are required, and any other pairing,
    // such as a number against a date, is an argument error.
    const Value& l = arg(a, 0);
    const Value& r = arg(a, 1);
    if (l.isNumber() && r.isNumber())
        return (greatest ? l.number() >= r.number() : l.number() <= r.number()) ? l : r;
    if (l.isDate() && r.isDate()) return (greatest ? l.date() >= r.date() : l.date() <= r.date()) ? l : r;
    argumentError();
}

// ---- texts ------------------------------------------------------------------

Value fnSubstr(const Arguments& a) {
    const std::string& s = textArg(a, 0);
    long long start = wholeNumber(numberArg(a, 1));
    long long size = static_cast<long long>(s.size());
    // A negative start counts from the end: for 'ABCDEF' and -2, 6 - 2 + 1 gives 5, so the result
    // is "EF"; a start further back than the text is held at 1.
    if (start < 0) start = std::max(1LL, size + start + 1);
    // A start of zero is treated like 1, so SUBSTR('ABC',0,2) gives "AB".
    if (start == 0) start = 1;
    if (start > size) return std::string();
    // Without a count, the rest of the text is taken; substr stops at the end of the text, and
    // wholeNumber has already clamped huge starts and counts to 1e15.
    long long count = arg(a, 2).isNil() ? size : wholeNumber(numberArg(a, 2));
    if (count <= 0) return std::string();
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, size)));
}

Value fnLeft(const Arguments& a) { return textArg(a, 0).substr(0, countArg(a, 1)); }

Value fnRight(const Arguments& a) {
    const std::string& s = textArg(a, 0);
    // The min keeps s.size() - n from wrapping below zero when more characters are asked for than
    // the text has.
    size_t n = std::min(countArg(a, 1), s.size());
    return s.substr(s.size() - n);
}

// The text form PADL, PADR and PADC give numbers, dates and logicals.
std::string padText(const Value& v) {
    switch (v.type()) {
        case Value::Type::Text: return v.text();
        case Value::Type::Number: return plainNumber(v.number());
        case Value::Type::Date: return v.date().toText();
        case Value::Type::Logical: return v.logical() ? "T" : "F";
        default: return std::string();
    }
}

enum class Side { Left, Right, Centre };

Value pad(const Arguments& a, Side side) {
    std::string s = padText(arg(a, 0));
    size_t width = lengthArg(a, 1);
    std::string fill = textArg(a, 2, " ");
    // Only the first character of the fill text is used, and an empty fill falls back to a blank.
    char c = fill.empty() ? ' ' : fill[0];
    // A text at least as wide as asked is cut to that width from the left, so PADL('abcdef',3)
    // gives "abc" and a width of 0 gives an empty text.
    if (s.size() >= width) return s.substr(0, width);
    size_t missing = width - s.size();
    // PADC puts the smaller half before the text: for 'ab' in 5, missing is 3, so one blank goes
    // before and two after.
    size_t before = side == Side::Left ? missing : side == Side::Centre ? missing / 2 : 0;
    return std::string(before, c) + s + std::string(missing - before, c);
}

Value fnReplicate(const Arguments& a) {
    const std::string& s = textArg(a, 0);
    long long times = wholeNumber(numberArg(a, 1));
    // Zero counts, negative counts and an empty text all give an empty result, and this also keeps
    // the division below from ever dividing by zero.
    size_t n = times <= 0 || s.empty() ? 0 : static_cast<size_t>(times);
    // The test divides instead of multiplying, so the product cannot wrap: for 'ab' 40000 times,
    // 65535 / 2 is 32767, which 40000 exceeds.
    if (n > 0 && n > kMaxText / s.size()) stringOverflow();
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

Value fnLen(const Arguments& a) {
    const Value& v = arg(a, 0);
    // Arrays report their element count and texts their byte count; any other kind is an argument
    // error from textArg.
    if (v.isArray()) return static_cast<double>(v.elements().size());
    return static_cast<double>(textArg(a, 0).size());
}

Value fnAt(const Arguments& a) {
    const std::string& sought = textArg(a, 0);
    const std::string& s = textArg(a, 1);
    // An empty search text is reported as not found, rather than as the match at position 1 that
    // find would give.
    if (sought.empty()) return 0.0;
    size_t at = s.find(sought);
    return at == std::string::npos ? 0.0 : static_cast<double>(at + 1);
}

// STRTRAN(text, sought, replacement, first occurrence, how many).
Value fnStrTran(const Arguments& a) {
    const std::string& s = textArg(a, 0);
    const std::string& sought = textArg(a, 1);
    std::string with = textArg(a, 2, "");
    // first is the ordinal of the first occurrence to replace, and limit caps the replacements; a
    // missing limit (-1) means no cap, and a limit of 0 returns the text unchanged.
    long long first = arg(a, 3).isNil() ? 1 : wholeNumber(numberArg(a, 3));
    long long limit = arg(a, 4).isNil() ? -1 : wholeNumber(numberArg(a, 4));
    // An empty search text would match at every position without advancing from, so the text is
    // returned untouched.
    if (sought.empty() || limit == 0) return s;
    std::string out;
    size_t from = 0;
    long long seen = 0, done = 0;
    // Matches are found left to right without overlapping; each step copies the gap before the
    // match, then either the match itself or its replacement.
    for (size_t at; (at = s.find(sought, from)) != std::string::npos; from = at + sought.size()) {
        out.append(s, from, at - from);
        // With first set to 2 on 'a-b-c', the first dash is counted but kept and the second is
        // replaced, giving "a-b+c".
        bool replace = ++seen >= first && (limit < 0 || done < limit);
        out += replace ? with : sought;
        done += replace ? 1 : 0;
        // Checked on each step, so a growing result stops at the limit instead of being built in
        // full first.
        if (out.size() > kMaxText) stringOverflow();
    }
    out.append(s, from, std::string::npos);
    return checked(std::move(out));
}

Value fnTransform(const Arguments& a) {
    const Value& v = arg(a, 0);
    std::string picture = textArg(a, 1, "");
    switch (v.type()) {
        case Value::Type::Number: return transformNumber(v.number(), picture);
        case Value::Type::Date: return v.date().toText();
        case Value::Type::Logical: return v.logical() ? "T" : "F";
        case Value::Type::Text: break;
        default: argumentError();
    }
    // The @! function upper-cases the whole text; any other @ picture, or an empty one, returns
    // the text as it is.
    if (picture.rfind("@!", 0) == 0) return upper(v.text());
    if (picture.empty() || picture[0] == '@') return v.text();
    // A template: "!" upper-cases the character at its place, other letters of
    // the template keep it, anything else stands as written.
    std::string out = picture;
    const std::string& s = v.text();
    // The result has the picture's length: text past the end of the picture is dropped, and
    // picture places past the end of the text take a blank, so '!XX' on 'abc' gives "Abc".
    for (size_t i = 0; i < out.size(); ++i) {
        char p = picture[i];
        char c = i < s.size() ? s[i] : ' ';
        if (p == '!') out[i] = upper(std::string(1, c))[0];
        else if (std::string_view("X9#ANLY").find(p) != std::string_view::npos) out[i] = c;
    }
    return out;
}

// ---- dates ------------------------------------------------------------------

Value fnCtod(const Arguments& a) {
    const Value& v = arg(a, 0);
    // A missing argument gives the empty date; the tests show that a text naming an impossible day
    // also comes back as the empty date.
    if (v.isNil()) return Date();
    return Date::parse(textArg(a, 0));
}

Value fnTime(const Arguments&) {
    double s = dayClock().seconds();
    // The clock's fractional seconds are truncated and held within one day, so 29109.75 seconds
    // shows as 08:05:09.
    long long t = std::clamp<long long>(wholeNumber(s), 0, 86399);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
    return std::string(buf);
}

// ---- others -----------------------------------------------------------------

Value fnEmpty(const Arguments& a) {
    const Value& v = arg(a, 0);
    switch (v.type()) {
        // A text is empty when it holds only blanks, tabs, carriage returns and line feeds; zero,
        // the empty date, .F., an empty array and any other kind also count as empty.
        case Value::Type::Text: return v.text().find_first_not_of(" \t\r\n") == std::string::npos;
        case Value::Type::Number: return v.number() == 0;
        case Value::Type::Date: return v.date().isEmpty();
        case Value::Type::Logical: return !v.logical();
        case Value::Type::Array: return v.elements().empty();
        default: return true;
    }
}

Value fnChr(const Arguments& a) {
    // Only the low eight bits of the whole number count, so CHR(321) also gives "A", and negative
    // numbers wrap into the range 0 to 255.
    return std::string(1, static_cast<char>(static_cast<unsigned char>(wholeNumber(numberArg(a, 0)) & 0xFF)));
}

Value fnAsc(const Arguments& a) {
    const std::string& s = textArg(a, 0);
    // The first byte is read as unsigned, so bytes above 127 give 128 to 255; an empty text gives
    // 0.
    return s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0]));
}

// One row of the standard table: the name as written in expressions, the accepted argument counts,
// the implementing function and the subcode put on its error records.
struct Standard {
    const char* name;
    int minArgs, maxArgs;
    Value (*function)(const Arguments&);
    int subCode;
};

// The standard functions of the forms, with the classic subcodes of their
// argument errors; those without a classic one have ours, from 3001.
const Standard kStandard[] = {
    {"STR", 1, 3, fnStr, 1099},
    {"STRZERO", 1, 3, fnStrZero, 3001},
    {"VAL", 1, 1, [](const Arguments& a) -> Value { return numberOf(textArg(a, 0)); }, 1098},
    {"TRANSFORM", 2, 2, fnTransform, 1122},
    {"ROUND", 2, 2, fnRound, 1094},
    {"INT", 1, 1, [](const Arguments& a) -> Value { return std::trunc(numberArg(a, 0)); }, 1090},
    {"ABS", 1, 1, [](const Arguments& a) -> Value { return std::fabs(numberArg(a, 0)); }, 1089},
    {"MAX", 2, 2, [](const Arguments& a) { return extreme(a, true); }, 1093},
    {"MIN", 2, 2, [](const Arguments& a) { return extreme(a, false); }, 1092},
    {"DTOC", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).toText(); }, 1118},
    {"DTOS", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).dtos(); }, 1120},
    {"CTOD", 1, 1, fnCtod, 1119},
    {"DATE", 0, 0, [](const Arguments&) -> Value { return dayClock().today(); }, 3002},
    {"TIME", 0, 0, fnTime, 3003},
    {"SECONDS", 0, 0, [](const Arguments&) -> Value { return dayClock().seconds(); }, 3004},
    {"DAY", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).day(); }, 1114},
    {"MONTH", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).month(); }, 1113},
    {"YEAR", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).year(); }, 1112},
    {"DOW", 1, 1, [](const Arguments& a) -> Value { return dateArg(a, 0).dayOfWeek(); }, 1115},
    {"SUBSTR", 2, 3, fnSubstr, 1110},
    {"LEFT", 2, 2, fnLeft, 1124},
    {"RIGHT", 2, 2, fnRight, 3005},
    {"ALLTRIM", 1, 1, [](const Arguments& a) -> Value { return trim(textArg(a, 0)); }, 3006},
    {"LTRIM", 1, 1, [](const Arguments& a) -> Value { return trimLeft(textArg(a, 0)); }, 1101},
    {"RTRIM", 1, 1, [](const Arguments& a) -> Value { return trimRight(textArg(a, 0)); }, 1100},
    {"TRIM", 1, 1, [](const Arguments& a) -> Value { return trimRight(textArg(a, 0)); }, 1100},
    {"UPPER", 1, 1, [](const Arguments& a) -> Value { return upper(textArg(a, 0)); }, 1102},
    {"LOWER", 1, 1, [](const Arguments& a) -> Value { return lowerAscii(textArg(a, 0)); }, 1103},
    {"PADL", 2, 3, [](const Arguments& a) { return pad(a, Side::Left); }, 3007},
    {"PADR", 2, 3, [](const Arguments& a) { return pad(a, Side::Right); }, 3008},
    {"PADC", 2, 3, [](const Arguments& a) { return pad(a, Side::Centre); }, 3009},
    {"SPACE", 1, 1, [](const Arguments& a) -> Value { return std::string(lengthArg(a, 0), ' '); }, 1105},
    {"REPLICATE", 2, 2, fnReplicate, 1106},
    {"LEN", 1, 1, fnLen, 1111},
    {"AT", 2, 2, fnAt, 1108},
    {"STRTRAN", 2, 5, fnStrTran, 1126},
    {"EMPTY", 1, 1, fnEmpty, 3010},
    {"CHR", 1, 1, fnChr, 1104},
    {"ASC", 1, 1, fnAsc, 1107},
};

Registry& registry() {
    // Built on first use, so registrations made from other static initialisers find the table
    // already filled; the map is never freed, which keeps entry pointers valid to the end of the
    // run.
    static Registry* r = [] {
        auto* reg = new Registry;
        for (const Standard& s : kStandard)
            (*reg)[s.name] = FunctionEntry{s.name, s.minArgs, s.maxArgs, s.function, s.subCode};
        return reg;
    }();
    return *r;
}

}  // namespace

void registerFunction(std::string_view name, int minArgs, int maxArgs, Function function, int subCode) {
    std::string key = upper(name);
    // operator[] creates or reuses the node for the key, and unordered_map nodes keep their
    // address across rehashing, so FunctionEntry pointers already handed out by findFunction reach
    // the new function.
    FunctionEntry& e = registry()[key];  // replaced in place: compiled calls keep their pointer
    // A subcode of 0 is replaced by kProgramFunctionSubCode, so every error record carries a
    // subcode.
    e = FunctionEntry{key, minArgs, maxArgs, std::move(function), subCode ? subCode : kProgramFunctionSubCode};
}

const FunctionEntry* findFunction(std::string_view name) {
    Registry& r = registry();
    // The lookup upper-cases the name, which matches both the upper-case standard table and the
    // keys that registerFunction makes.
    auto it = r.find(upper(name));
    return it == r.end() ? nullptr : &it->second;
}

// These throw CallFault for the evaluator; a subcode of 0 lets it use the function's registered
// subcode, while a string overflow carries its own subcode.
void argumentError() { throw CallFault{gen::kArgument, 0, "Argument error"}; }
void stringOverflow() { throw CallFault{gen::kStringOverflow, 1209, "String overflow"}; }
void numericOverflow() { throw CallFault{gen::kNumericOverflow, 0, "Numeric overflow"}; }

const Value& arg(const Arguments& args, size_t i) {
    // A static blank Value stands for arguments left out, so a missing argument reads as nil
    // without any bounds error.
    static const Value kMissing;
    return i < args.size() ? args[i] : kMissing;
}

double numberArg(const Arguments& args, size_t i) {
    // arg is checked first, so args[i] below is reached only when i is in range.
    if (!arg(args, i).isNumber()) argumentError();
    // Infinities and NaN are refused here, which lets every function treat its number arguments as
    // finite.
    if (!std::isfinite(args[i].number())) numericOverflow();
    return args[i].number();
}

double numberArg(const Arguments& args, size_t i, double whenMissing) {
    // Only a nil argument takes the default; an argument of the wrong kind still raises
    // argumentError.
    return arg(args, i).isNil() ? whenMissing : numberArg(args, i);
}

const std::string& textArg(const Arguments& args, size_t i) {
    if (!arg(args, i).isText()) argumentError();
    return args[i].text();
}

std::string textArg(const Arguments& args, size_t i, std::string_view whenMissing) {
    return arg(args, i).isNil() ? std::string(whenMissing) : textArg(args, i);
}

int intArg(const Arguments& args, size_t i) {
    const double n = std::trunc(numberArg(args, i));
    // The range check runs on the truncated double before the cast, so 4294967298 is an argument
    // error instead of wrapping to 2.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) argumentError();
    return static_cast<int>(n);
}

int intArg(const Arguments& args, size_t i, int whenMissing) {
    return arg(args, i).isNil() ? whenMissing : intArg(args, i);
}

int widthArg(const Arguments& args, size_t i) {
    const int width = intArg(args, i);
    // Negative widths pass this check; only widths above kMaxText raise.
    if (width > static_cast<int>(kMaxText)) stringOverflow();
    return width;
}

Date dateArg(const Arguments& args, size_t i) {
    if (!arg(args, i).isDate()) argumentError();
    return args[i].date();
}

bool logicalArg(const Arguments& args, size_t i) {
    if (!arg(args, i).isLogical()) argumentError();
    return args[i].logical();
}

long long wholeNumber(double n) {
    // NaN cannot be clamped, so it maps to 0.
    if (std::isnan(n)) return 0;
    // Clamping to plus or minus 1e15 keeps the cast within the range of long long, and whole
    // numbers that large are exact in a double.
    return static_cast<long long>(std::clamp(std::trunc(n), -1e15, 1e15));
}

std::string formatStr(double n, int length, int decimals) {
    // A zero or negative length gives an empty text, as STR(5,0) shows.
    if (length <= 0) return std::string();
    length = std::min(length, static_cast<int>(kMaxText));
    // Decimals are held to 0..30, which keeps the buffer in fixed() large enough.
    decimals = std::clamp(decimals, 0, 30);
    // A non-finite number fills the whole width with asterisks.
    if (!std::isfinite(n)) return std::string(static_cast<size_t>(length), '*');
    double r = roundHalfAway(n, decimals);
    // Comparing r with 0 folds negative zero into positive zero, so STR(-0.001,5,2) gives " 0.00".
    std::string s = fixed(r == 0 ? 0.0 : r, decimals);  // no "-0.00"
    // A text wider than length becomes length asterisks; for example, STR(-123,3) gives "***".
    if (s.size() > static_cast<size_t>(length)) return std::string(static_cast<size_t>(length), '*');
    return std::string(static_cast<size_t>(length) - s.size(), ' ') + s;
}

std::string formatStrDefault(double n) {
    // Whole numbers show in 10 places with no decimals, and others in 13 places with 2, so
    // STR(1.5) gives nine blanks followed by "1.50".
    if (std::isfinite(n) && n == std::trunc(n)) return formatStr(n, 10, 0);
    return formatStr(n, 13, 2);
}

std::string transformNumber(double n, std::string_view picture) {
    if (!picture.empty() && picture[0] == '@') {  // function letters are not used by the forms
        // The function letters end at the first blank; a picture of function letters only leaves
        // nothing, so the default STR form is used.
        size_t blank = picture.find(' ');
        picture = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
    }
    if (picture.empty()) return formatStrDefault(n);
    return numberInPicture(n, picture);
}

}  // namespace mp::expr
