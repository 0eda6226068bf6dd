#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/publics.h"
#include "platform/serial/serial_port.h"

namespace mp {

// Idle limits of the two kinds of reply, in seconds: the collection gives up
// when nothing has arrived for this long since the command or since the last
// piece received.
constexpr double kIndicatorIdleLimit = 2.0;
constexpr double kBoardIdleLimit = 1.0;
// A board reply is complete at this many bytes.
constexpr size_t kBoardReplyLength = 7;

// The reply checks a site chooses in section "Comm" of MAIN.INI, beyond the
// frame's first and last bytes and a weight field that is a number:
// "ReplyAddress" (default 1): a reply must carry the address it was sent to
//   (0 for indicators that do not echo their address);
// "ReplySum" (default 0): an indicator reply carries the sum of its bytes
//   before the sum byte, modulo 256, just before CR LF, and the board echoes
//   the two output bytes it was sent (1 for indicators that do so, as the
//   simulator's).
struct ReplyChecks {
    bool address = true;
    bool checksum = false;
};
// The checks named in `iniPath` (the defaults when the file or a key is missing).
ReplyChecks replyChecksFromIni(const std::string& iniPath);

// The one serial line that every indicator and the board share (NCOMMC while
// open). An operation that talks to the plant opens it, exchanges frames one
// command and one reply at a time, and closes it when it ends.
class SerialLine {
public:
    SerialLine() = default;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the port named by the first character of `ccport` (COM1 ...,
    // mapped through section "Comm" of `iniPath`) with the mode text "COM"
    // and the first 12 characters of `ccport`. False, with nothing left open,
    // when the port cannot be opened or refuses the settings.
    bool open(const std::string& ccport, const std::string& iniPath);
    void close();
    bool isOpen() const { return m_port != nullptr; }
    // The handle number NCOMMC holds (a new one for every opening).
    double handle() const { return m_handle; }

    // Discards the bytes already waiting (a late or stray reply: a reply
    // belongs to the command written after them), writes the whole frame,
    // then reads and clears the error state.
    void writeFrame(std::string_view frame);
    // Reads and drops every byte waiting now; how many there were.
    size_t discardWaiting();
    // The reply checks read from MAIN.INI when the line was opened.
    const ReplyChecks& replyChecks() const { return m_checks; }
    void setReplyChecks(const ReplyChecks& checks) { m_checks = checks; }
    // REPLY: collects until the text ends with CR LF or 2 s pass idle.
    std::string indicatorReply();
    // Collects until 7 bytes are in or 1 s passes idle.
    std::string boardReply();

private:
    enum class End { CrLf, Count };
    std::string collect(End end, double idleLimit);
    static bool complete(const std::string& text, End end);

    std::unique_ptr<SerialPort> m_port;
    double m_handle = 0;
    ReplyChecks m_checks;
};

// The process's line.
SerialLine& serialLine();

// COPEN: opens the process's line with CCPORT and registers NCOMMC. On
// failure shows "ไม่สามารถเปิด COM.PORT ได้" to the operator and returns false.
bool COPEN();
// Closes the process's line and releases NCOMMC. Harmless when closed.
void closeLine();

// Opens the line for the lifetime of an operation and closes it on every path.
class LineSession {
public:
    LineSession() : m_open(COPEN()) {}
    ~LineSession() {
        if (m_open) closeLine();
    }
    LineSession(const LineSession&) = delete;
    LineSession& operator=(const LineSession&) = delete;
    bool isOpen() const { return m_open; }

private:
    bool m_open;
};

}  // namespace mp
