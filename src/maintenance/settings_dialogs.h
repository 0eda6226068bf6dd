#pragma once

// What the three settings dialogs decide, without the screen: the variables
// dialog (paths, serial settings, page and mixing settings, the next order
// number), the date and time dialog (through an interface to the computer's
// clock), and the font choice with its ratio between the font dialog's sizes
// and the printer's. Changes take effect at once in the process-wide
// settings and are written to MAIN.INI through SAVEINI.

#include <memory>
#include <optional>
#include <string>

namespace mp::maintenance {

// The values the variables dialog edits. Paths are held padded to 60
// characters, the scales port to 12 and the I/O port to 9, as the entry
// fields show them.
struct VariableValues {
    double runningNumber = 0;
    std::string CDRV1, CDRV2, CDRV3, CDRV4;
    std::string CCPORT, CMPORT;
    std::string CPAGEL, CPLENGHT, CMIXTYPE, CPREVIEW, CAUTOC;
    double CWLIMIT = 0, CSTILLW = 0, CDISTIME = 0, CBACKLOOP = 0;
};

// Step 1 of the variables dialog: the settings padded, and the running
// number from CONSEC opened exclusively (10 seconds at most). False after
// "Variable dead lock !" when CONSEC cannot be had: no dialog then.
bool loadVariables(VariableValues& v);
// A path field can be left only when its trimmed text ends with a backslash.
bool validPathField(const std::string& text);
// After the dialog, however it closed: the edited values stand in the
// settings (paths trimmed, ports keep their padded widths); then the running
// number goes to CONSEC (opened exclusively again, 10 seconds at most) and
// every setting to MAIN.INI. False after "Variable dead lock !" when CONSEC
// cannot be had: the settings then hold for this run only, nothing written.
bool saveVariables(const VariableValues& v);

// The computer's clock, as the date and time dialog sets it. Each answers
// whether the computer took the new value.
class SystemClock {
public:
    virtual ~SystemClock() = default;
    virtual bool setDate(int day, int month, int year) = 0;
    virtual bool setTime(int hours, int minutes, int seconds) = 0;
};
// The real clock of this computer (needs the right to set it; answers false
// without it and changes nothing).
std::unique_ptr<SystemClock> hostClock();

// The date field on leaving: "dd/mm/yyyy" handed to the clock (characters
// 1-2, 4-5 and 7-10). False keeps the field: an invalid date or a refusal.
bool leaveDateField(const std::string& text, SystemClock& clock);
// The time field on leaving: "hh:mm:ss" (characters 1-2, 4-5, 7-8).
bool leaveTimeField(const std::string& text, SystemClock& clock);
// The two fields' texts when the dialog opens: today and the time of day.
std::string dateFieldStart();
std::string timeFieldStart();

// A font as the system's font dialog gives and takes it.
struct FontChoice {
    std::string face;  // code page 874
    int height = 0;
    int width = 0;
};
// What the font dialog for font n (1..6) is preset with: the face, the
// stored height divided by the font ratio, the stored width.
FontChoice fontPreset(int n);
// After the font dialog: a confirmed choice sets the height to
// -(|height| x ratio), the width to |width| and the face; either way the 18
// keys Font1..6, Width1..6, Height1..6 of section "Font" are written. False
// when MAIN.INI cannot be written.
bool applyFont(int n, const std::optional<FontChoice>& chosen);

}  // namespace mp::maintenance

namespace mp::maintenance {

// Sets one value of the variables dialog by its process-wide name (CDRV1..4,
// CCPORT, CMPORT, CPAGEL, CPLENGHT, CMIXTYPE, CPREVIEW, CAUTOC, CWLIMIT,
// CSTILLW, CDISTIME, CBACKLOOP), with the checks the dialog's fields make:
// paths end with a backslash, the scales port reads as "1:9600,N,8,1", the
// I/O port is up to nine digits, the lists take one of their choices and the
// numbers fit their pictures. False with the reason otherwise.
bool setVariable(VariableValues& v, const std::string& name, const std::string& value, std::string& why);

}  // namespace mp::maintenance
