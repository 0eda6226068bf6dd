/*
 * Reads mode-command text of the form "COMn:baud,parity,data,stop" into LineSettings, maps a port
 * number to a device path, and builds SerialPort objects. parseLineSettings checks the "COMn:"
 * head, splits the rest on commas, and hands each field to its own checker, failing the whole
 * parse if any field is bad. Empty fields leave the starting value of LineSettings in place.
 * makeSerialPort uses the factory installed through setSerialPortFactory and otherwise builds a
 * PosixSerialPort.
 */
#include "platform/serial/serial_port.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/runtime/ini.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

// Always returns at least one field, and each field is trimmed of blanks and tabs. For example, ""
// gives {""}, and "96, e,,1" gives {"96","e","","1"}. A trailing comma adds an empty last field.
std::vector<std::string> splitFields(std::string_view s) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        fields.push_back(trim(s.substr(start, comma == std::string_view::npos ? comma : comma - start), kBlanksAndTabs));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// An empty string is not all digits, and signs are not digits. So "-5" and "" both fail here,
// before atol could see them.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The classic mode command's two-digit short forms of the baud rate.
long baudFromField(const std::string& f) {
    // Any field that is not all digits gives -1, which the caller rejects as a baud rate of zero
    // or less.
    if (!allDigits(f)) return -1;
    static const struct { const char* text; long baud; } kShort[] = {
        {"11", 110},   {"15", 150},   {"30", 300},   {"60", 600},  {"12", 1200},
        {"24", 2400},  {"48", 4800},  {"96", 9600},  {"19", 19200},
    };
    for (const auto& s : kShort)
        if (f == s.text) return s.baud;
    // A field that is not a short form is read as the full rate. "9600" gives 9600, and "0" gives
    // 0, which the caller then rejects.
    return std::atol(f.c_str());
}

bool applyParity(const std::string& f, LineSettings& out) {
    // An empty field keeps the parity LineSettings starts with.
    if (f.empty()) return true;
    if (f.size() != 1) return false;
    // Parity letters are accepted in either case and stored in upper case, so "e" is stored as
    // 'E'.
    char p = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S') return false;
    out.parity = p;
    return true;
}

// Stop bits are stored doubled so that 1.5 fits in an integer: "1" becomes 2, "1.5" becomes 3 and
// "2" becomes 4. An empty field leaves the value unchanged.
bool applyStopBits(const std::string& f, LineSettings& out) {
    if (f.empty()) return true;
    if (f == "1") out.stopBitsTimesTwo = 2;
    else if (f == "1.5") out.stopBitsTimesTwo = 3;
    else if (f == "2") out.stopBitsTimesTwo = 4;
    else return false;
    return true;
}

// The static is local to the function, so it is built on first use. It starts empty, which means
// no factory is installed.
SerialPortFactory& factorySlot() {
    static SerialPortFactory factory;
    return factory;
}

}  // namespace

std::optional<LineSettings> parseLineSettings(std::string_view modeText) {
    std::string text = trim(modeText, kBlanksAndTabs);
    // The port must be a single digit followed straight away by ':', so "COM10:" is refused.
    // "COM1:" on its own parses with every setting left at its start value.
    if (text.size() < 5 || std::toupper(static_cast<unsigned char>(text[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(text[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(text[2])) != 'M' ||
        !std::isdigit(static_cast<unsigned char>(text[3])) || text[4] != ':')
        return std::nullopt;
    LineSettings out;
    out.port = text[3] - '0';
    // Example: "com2: 96 , e , 7 , 1.5" gives port 2, baud 9600, parity 'E', data bits 7, and
    // stopBitsTimesTwo 3.
    std::vector<std::string> f = splitFields(std::string_view(text).substr(5));
    if (f.size() > 4) return std::nullopt;
    // Fewer than four fields are padded with empty ones, so any missing trailing setting keeps its
    // start value.
    f.resize(4);
    if (!f[0].empty()) {
        out.baud = baudFromField(f[0]);
        if (out.baud <= 0) return std::nullopt;
    }
    if (!applyParity(f[1], out)) return std::nullopt;
    if (!f[2].empty()) {
        // Data bits must be one digit from 5 to 8.
        if (f[2].size() != 1 || f[2][0] < '5' || f[2][0] > '8') return std::nullopt;
        out.dataBits = f[2][0] - '0';
    }
    if (!applyStopBits(f[3], out)) return std::nullopt;
    return out;
}

std::string serialDeviceName(int port, const std::string& iniPath) {
    std::string key = "COM" + std::to_string(port);
    if (!iniPath.empty()) {
        // A value under key "COM<n>" in the [Comm] section of the ini file overrides the built-in
        // mapping, so any port number can point at any device.
        std::string mapped = iniRead(iniPath, "Comm", key, "");
        if (!mapped.empty()) return mapped;
    }
    // Without a mapped value, COM1 becomes /dev/ttyS0 and COM9 becomes /dev/ttyS8. Port 0, which
    // parses, and any other port outside 1 to 9 give an empty name.
    if (port >= 1 && port <= 9) return "/dev/ttyS" + std::to_string(port - 1);
    return "";
}

std::unique_ptr<SerialPort> makeSerialPort() {
    if (factorySlot()) return factorySlot()();
    return std::make_unique<PosixSerialPort>();
}

// Returns the factory that was installed before, so a caller can put it back later. Installing an
// empty factory brings back PosixSerialPort.
SerialPortFactory setSerialPortFactory(SerialPortFactory factory) {
    SerialPortFactory prev = std::move(factorySlot());
    factorySlot() = std::move(factory);
    return prev;
}

}  // namespace mp
