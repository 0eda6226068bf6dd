/*
 * Carries the settings dialog's values between the live Settings, the CONSEC running-number table
 * and the VARFILE ini file. loadVariables fills a VariableValues from Settings and record 1 of
 * CONSEC, padding paths and ports to their field widths. setVariable then checks and stores one
 * field at a time by name. saveVariables trims the paths back, writes Settings and the running
 * number, and only then calls SAVEINI. Separate helpers let the date and time fields set the
 * computer's clock through a SystemClock, and turn the six font presets into, and back from, their
 * scaled ini entries.
 */
#include "maintenance/settings_dialogs.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>

#include <sys/time.h>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp::maintenance {
namespace {

// Field widths of the dialog: 60 for each path, 12 for the scales port (the length of
// "1:9600,N,8,1"), 9 digits for CMPORT.
constexpr size_t kPathWidth = 60, kScalesWidth = 12, kBoardWidth = 9;

// Shown each time CONSEC cannot be opened or written, on load and on save.
void deadLock() { operatorUi().alert("Variable dead lock !", "Access file error"); }

// CONSEC opened exclusively (10 seconds at most) and standing on record 1.
xbase::Table* openCounter() {
    const TableDef& def = *findTable("CONSEC");
    if (!NET_USE(tableBase(def), true, kOpenLimit, def.fileName)) return nullptr;
    xbase::Table* t = workAreas().table(def.fileName);
    // On an empty CONSEC this leaves the table at end of file, so callers test eof() before
    // reading or writing CSNO; a null return means NET_USE failed, and every other path must end
    // with closeCounter().
    t->goTo(1);
    return t;
}

void closeCounter() { workAreas().close(findTable("CONSEC")->fileName); }

bool writeCounter(double number) {
    xbase::Table* t = openCounter();
    if (!t) return false;
    // An empty CONSEC gets its first record appended; otherwise the existing record 1 must be
    // locked before it can be changed.
    const bool ready = t->eof() ? t->append() : REC_LOCK(0);
    const bool ok = ready && t->setValue("CSNO", Value(number)) && t->commit();
    // Unlock and close run whether or not a step failed, so a failed write never leaves CONSEC
    // held exclusively.
    unlockAll();
    closeCounter();
    return ok;
}

// Checks the bounds before reading, so a short text fails instead of reading past its end; "07" at
// 0 gives 7.
bool twoDigits(const std::string& s, size_t at, int& out) {
    if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
        !std::isdigit(static_cast<unsigned char>(s[at + 1])))
        return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// The clock of this computer through the system call; the process needs the
// right to set the time, and a refusal changes nothing.
class HostClock : public SystemClock {
public:
    // Keeps today's time of day and replaces only the date fields before handing the whole time to
    // set().
    bool setDate(int day, int month, int year) override {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        t.tm_mday = day;
        t.tm_mon = month - 1;
        t.tm_year = year - 1900;
        return set(t);
    }
    // Keeps today's date and replaces only the clock fields.
    bool setTime(int hours, int minutes, int seconds) override {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        t.tm_hour = hours;
        t.tm_min = minutes;
        t.tm_sec = seconds;
        return set(t);
    }

private:
    static bool set(std::tm& t) {
        // mktime works out daylight saving itself and normalises out-of-range fields, so the
        // leave*Field functions check their ranges before calling the clock.
        t.tm_isdst = -1;
        const std::time_t when = std::mktime(&t);
        if (when == static_cast<std::time_t>(-1)) return false;
        timeval tv{when, 0};
        // Fails, and changes nothing, when the process lacks the right to set the time.
        return settimeofday(&tv, nullptr) == 0;
    }
};

// Rounds to a whole number with no decimals; -18.0 gives "-18".
std::string wholeText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

}  // namespace

// All work areas are closed first because openCounter needs CONSEC exclusively; an empty CONSEC
// loads the running number as 0.
bool loadVariables(VariableValues& v) {
    workAreas().closeAll();
    xbase::Table* t = openCounter();
    if (!t) {
        deadLock();
        return false;
    }
    v.runningNumber = t->eof() ? 0 : t->value("CSNO").number();
    closeCounter();
    const Settings& s = settings();
    // Padding to 60 fills the fixed-width edit fields; saveVariables trims it away again.
    v.CDRV1 = padRight(s.CDRV1, kPathWidth);
    v.CDRV2 = padRight(s.CDRV2, kPathWidth);
    v.CDRV3 = padRight(s.CDRV3, kPathWidth);
    v.CDRV4 = padRight(s.CDRV4, kPathWidth);
    v.CCPORT = padRight(s.CCPORT, kScalesWidth);
    v.CMPORT = padRight(s.CMPORT, kBoardWidth);
    v.CPAGEL = s.CPAGEL;
    v.CPLENGHT = s.CPLENGHT;
    v.CMIXTYPE = s.CMIXTYPE;
    v.CPREVIEW = s.CPREVIEW;
    v.CAUTOC = s.CAUTOC;
    v.CWLIMIT = s.CWLIMIT;
    v.CSTILLW = s.CSTILLW;
    v.CDISTIME = s.CDISTIME;
    v.CBACKLOOP = s.CBACKLOOP;
    return true;
}

bool validPathField(const std::string& text) {
    const std::string t = trim(text);
    return !t.empty() && t.back() == '\\';
}

// Settings in memory change before the counter is written; SAVEINI runs only when the counter
// write succeeds.
bool saveVariables(const VariableValues& v) {
    Settings& s = settings();
    s.CDRV1 = trim(v.CDRV1);
    s.CDRV2 = trim(v.CDRV2);
    s.CDRV3 = trim(v.CDRV3);
    s.CDRV4 = trim(v.CDRV4);
    // Unlike the paths, the ports stay padded to their widths in Settings.
    s.CCPORT = padRight(v.CCPORT, kScalesWidth);
    s.CMPORT = padRight(v.CMPORT, kBoardWidth);
    s.CPAGEL = v.CPAGEL;
    s.CPLENGHT = v.CPLENGHT;
    s.CMIXTYPE = v.CMIXTYPE;
    s.CPREVIEW = v.CPREVIEW;
    s.CAUTOC = v.CAUTOC;
    s.CWLIMIT = v.CWLIMIT;
    s.CSTILLW = v.CSTILLW;
    s.CDISTIME = v.CDISTIME;
    s.CBACKLOOP = v.CBACKLOOP;
    // Closed first so that writeCounter can take CONSEC exclusively.
    workAreas().closeAll();
    if (!writeCounter(v.runningNumber)) {
        deadLock();
        return false;
    }
    SAVEINI();
    return true;
}

std::unique_ptr<SystemClock> hostClock() { return std::make_unique<HostClock>(); }

// Expects "dd?mm?yyyy" and reads the two digit pairs of the year separately; the separators at 2
// and 5 are not checked. For example, "15/03/2026" gives day 15, month 3, 20*100+26 = 2026;
// "31/02/2026" fails because Date::fromYmd gives an empty date.
bool leaveDateField(const std::string& text, SystemClock& clock) {
    int day = 0, month = 0, hundreds = 0, years = 0;
    if (text.size() < 10 || !twoDigits(text, 0, day) || !twoDigits(text, 3, month) || !twoDigits(text, 6, hundreds) ||
        !twoDigits(text, 8, years))
        return false;
    const int year = hundreds * 100 + years;
    if (Date::fromYmd(year, month, day).isEmpty()) return false;
    return clock.setDate(day, month, year);
}

// Reads "hh?mm?ss" without checking the separators; "08:30:00" gives 8, 30, 0, and "24:00:00" is
// refused before the clock is touched.
bool leaveTimeField(const std::string& text, SystemClock& clock) {
    int h = 0, m = 0, sec = 0;
    if (!twoDigits(text, 0, h) || !twoDigits(text, 3, m) || !twoDigits(text, 6, sec)) return false;
    if (h > 23 || m > 59 || sec > 59) return false;
    return clock.setTime(h, m, sec);
}

std::string dateFieldStart() { return dayClock().today().toText(); }

// Seconds since midnight split into parts; 30600 gives 08:30:00, and % 24 keeps the hours below
// 24.
std::string timeFieldStart() {
    const long secs = static_cast<long>(dayClock().seconds());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600 % 24, secs / 60 % 60, secs % 60);
    return buf;
}

// An n outside 1..6 returns a default FontChoice, and a ratio of 0 counts as 1. The stored height
// is negative and scaled, so with ratio 1.5 a stored "-18" comes back as lround(-18/1.5) = -12.
FontChoice fontPreset(int n) {
    const Settings& s = settings();
    FontChoice f;
    if (n < 1 || n > 6) return f;
    const double ratio = s.NFONTRATIO == 0 ? 1 : s.NFONTRATIO;
    f.face = s.CFONT[n];
    f.height = static_cast<int>(std::lround(numberOf(s.CHEIGHT[n]) / ratio));
    f.width = static_cast<int>(std::lround(numberOf(s.CWIDTH[n])));
    return f;
}

// The chosen height is stored as -|height*ratio| (12 at ratio 1.5 becomes "-18") and the width as
// its absolute value. All six presets are written to the ini even when nothing was chosen, and the
// result is that of saving the ini file.
bool applyFont(int n, const std::optional<FontChoice>& chosen) {
    Settings& s = settings();
    if (n >= 1 && n <= 6 && chosen) {
        const double ratio = s.NFONTRATIO == 0 ? 1 : s.NFONTRATIO;
        s.CHEIGHT[n] = wholeText(-std::fabs(chosen->height * ratio));
        s.CWIDTH[n] = wholeText(std::fabs(static_cast<double>(chosen->width)));
        s.CFONT[n] = chosen->face;
    }
    IniFile ini(s.VARFILE);
    for (int i = 1; i <= 6; ++i) {
        const std::string d = std::to_string(i);
        ini.set("Font", "Font" + d, s.CFONT[i]);
        ini.set("Font", "Width" + d, s.CWIDTH[i]);
        ini.set("Font", "Height" + d, s.CHEIGHT[i]);
    }
    return ini.save();
}

}  // namespace mp::maintenance

namespace mp::maintenance {
namespace {

// Empty text and text longer than `most` both fail; "123" with 3 passes and "1234" does not.
bool digitsUpTo(const std::string& s, size_t most) {
    if (s.empty() || s.size() > most) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "9:9999,!,9,9": port digit, four baud digits, a parity letter, data and stop bits.
bool scalesPort(const std::string& s) {
    // Positions 1, 6, 8 and 10 must be the separators, positions 0, 2-5, 9 and 11 digits, and 7 an
    // upper-case letter.
    if (s.size() != 12 || s[1] != ':' || s[6] != ',' || s[8] != ',' || s[10] != ',') return false;
    for (size_t i : {0, 2, 3, 4, 5, 9, 11})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return std::isupper(static_cast<unsigned char>(s[7])) != 0;
}

// A number of the picture: `whole` digits before the point and `decimals` after.
bool pictureNumber(const std::string& s, int whole, int decimals, double& out) {
    // "12.34" with 3 and 2 gives 12.34, and ".5" counts its empty whole part as "0". "5." passes
    // when decimals are allowed, "1.5" fails with 0 decimals, and an empty text passes and gives
    // 0.
    const size_t point = s.find('.');
    const std::string a = s.substr(0, point), b = point == std::string::npos ? "" : s.substr(point + 1);
    if (!digitsUpTo(a.empty() ? "0" : a, static_cast<size_t>(whole))) return false;
    if (!b.empty() && !digitsUpTo(b, static_cast<size_t>(decimals))) return false;
    if (point != std::string::npos && decimals == 0) return false;
    // Reached only after the checks, so the text holds just digits and at most one point.
    out = std::strtod(s.c_str(), nullptr);
    return true;
}

}  // namespace

// Dispatches on the field name. On failure it fills `why` and leaves that field of `v` unchanged;
// an unknown name also fails.
bool setVariable(VariableValues& v, const std::string& name, const std::string& value, std::string& why) {
    std::string* paths[] = {&v.CDRV1, &v.CDRV2, &v.CDRV3, &v.CDRV4};
    const char* pathNames[] = {"CDRV1", "CDRV2", "CDRV3", "CDRV4"};
    for (int i = 0; i < 4; ++i) {
        if (name != pathNames[i]) continue;
        // The trimmed path must end with a backslash and fit the 60-character field.
        if (!validPathField(value) || trim(value).size() > kPathWidth) {
            why = name + " must end with a backslash (\\) and hold at most 60 characters";
            return false;
        }
        *paths[i] = padRight(trim(value), kPathWidth);
        return true;
    }
    if (name == "CCPORT") {
        if (!scalesPort(value)) return (why = "CCPORT must read as 1:9600,N,8,1"), false;
        v.CCPORT = padRight(value, kScalesWidth);
        return true;
    }
    if (name == "CMPORT") {
        if (!digitsUpTo(value, kBoardWidth)) return (why = "CMPORT must be up to nine digits"), false;
        v.CMPORT = padRight(value, kBoardWidth);
        return true;
    }
    if (name == "CPAGEL" || name == "CPLENGHT") {
        if (!digitsUpTo(value, 3)) return (why = name + " must be a whole number of up to three digits"), false;
        (name == "CPAGEL" ? v.CPAGEL : v.CPLENGHT) = value;
        return true;
    }
    const std::pair<const char*, std::string*> lists[] = {{"CMIXTYPE", &v.CMIXTYPE}, {"CPREVIEW", &v.CPREVIEW},
                                                          {"CAUTOC", &v.CAUTOC}};
    for (const auto& [listName, target] : lists) {
        if (name != listName) continue;
        const bool mix = name == "CMIXTYPE";
        // CMIXTYPE takes only "1" or "2" and the others only "Y" or "N"; lower case is refused.
        if (mix ? value != "1" && value != "2" : value != "Y" && value != "N")
            return (why = name + (mix ? " must be 1 or 2" : " must be Y or N")), false;
        *target = value;
        return true;
    }
    const std::tuple<const char*, double*, int> numbers[] = {{"CWLIMIT", &v.CWLIMIT, 2},
                                                             {"CSTILLW", &v.CSTILLW, 0},
                                                             {"CDISTIME", &v.CDISTIME, 0},
                                                             {"CBACKLOOP", &v.CBACKLOOP, 0}};
    for (const auto& [numberName, target, decimals] : numbers) {
        if (name != numberName) continue;
        // Three whole digits at most for each number; CWLIMIT also allows two decimals, up to
        // 999.99, and the others allow none.
        if (!pictureNumber(value, 3, decimals, *target))
            return (why = name + (decimals ? " must be a number up to 999.99" : " must be a whole number up to 999")),
                   false;
        return true;
    }
    why = "no setting " + name + " in the settings dialog";
    return false;
}

}  // namespace mp::maintenance
