/*
 * Writes each operator call as text to standard error through err, led by a bracketed kind and the
 * title with its leading blanks cut off; no call reads input. yesNo prints and returns the --yes
 * choice. wait prints, then runs its step. progress prints only at the first and final counts.
 * askDate returns its date unchanged. beep does nothing.
 */
#include "cli/terminal_operator.h"

#include "cli/command.h"

namespace mp::cli {

namespace {

// Titles are led by blanks on screen ("  ส่วน..."); on the terminal they lead the line.
std::string titled(const std::string& kind, const std::string& title, const std::string& text) {
    // An empty or all-blank title leaves the kind alone. "  ส่วน..." with "[stop]" gives "[stop]
    // ส่วน...: text".
    const auto start = title.find_first_not_of(' ');
    const std::string head = start == std::string::npos ? kind : kind + " " + title.substr(start);
    return head + ": " + text + "\n";
}

}  // namespace

void TerminalOperator::message(const std::string& text, const std::string& title) {
    err(titled("[message]", title, text));
}

void TerminalOperator::alert(const std::string& text, const std::string& title) {
    err(titled("[alert]", title, text));
}

void TerminalOperator::stop(const std::string& text, const std::string& title) {
    err(titled("[stop]", title, text));
}

bool TerminalOperator::yesNo(const std::string& text, const std::string& title) {
    err(titled("[question]", title, text) + (m_yes ? "  -> Yes (--yes)\n" : "  -> No\n"));
    return m_yes;
}

void TerminalOperator::wait(const std::string& text, const std::function<void()>& step) {
    err("[wait] " + text + "\n");
    step();
}

void TerminalOperator::beep(int, int) {}

void TerminalOperator::progress(const std::string& text, long done, long total) {
    // With total 10, counts 0 and 10 are printed and 5 is not. With total 0, every count is
    // printed, since done >= total.
    if (done == 0 || done >= total) err("[progress] " + text + " " + std::to_string(done) + "/" + std::to_string(total) + "\n");
}

Date TerminalOperator::askDate(const std::string& title, const std::string& label, Date date) {
    err(titled("[date]", title, label + " " + date.toText()) + "  -> kept\n");
    return date;
}

void TerminalOperator::showPicture(const std::string& title, const std::string& path) {
    err(titled("[picture]", title, path));
}

}  // namespace mp::cli
