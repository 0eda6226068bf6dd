/*
 * Holds the operator interface for the whole process. operatorUi returns the Operator set by
 * setOperator or, when none is set, a silent one that shows nothing, answers No and runs each
 * wait's step at once. ScriptedOperator records each call as a kind, text and title entry in
 * calls, and takes its yes/no and date answers from queues, front first.
 */
#include "platform/runtime/operator.h"

namespace mp {

namespace {

// Until the program installs its own: says nothing, answers No, runs waits.
class SilentOperator : public Operator {
public:
    void message(const std::string&, const std::string&) override {}
    void alert(const std::string&, const std::string&) override {}
    void stop(const std::string&, const std::string&) override {}
    bool yesNo(const std::string&, const std::string&) override { return false; }
    void wait(const std::string&, const std::function<void()>& step) override {
        if (step) step();
    }
    void beep(int, int) override {}
    void progress(const std::string&, long, long) override {}
};

// Only the pointer is stored, never deleted, so an installed operator must outlive its
// installation or be replaced first.
Operator* g_operator = nullptr;

}  // namespace

Operator& operatorUi() {
    // A function-local static built on the first call, so it is always there to return when no
    // operator is set.
    static SilentOperator silent;
    return g_operator ? *g_operator : silent;
}

// Returns the previous operator so a caller can restore it; passing nullptr brings back the silent
// one.
Operator* setOperator(Operator* op) {
    Operator* prev = g_operator;
    g_operator = op;
    return prev;
}

void ScriptedOperator::message(const std::string& text, const std::string& title) {
    calls.push_back({"message", text, title});
}

void ScriptedOperator::alert(const std::string& text, const std::string& title) {
    calls.push_back({"alert", text, title});
}

void ScriptedOperator::stop(const std::string& text, const std::string& title) {
    calls.push_back({"stop", text, title});
}

bool ScriptedOperator::yesNo(const std::string& text, const std::string& title) {
    calls.push_back({"yesNo", text, title});
    // An empty queue answers No, the same as the silent operator.
    if (answers.empty()) return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedOperator::wait(const std::string& text, const std::function<void()>& step) {
    calls.push_back({"wait", text, ""});
    if (step) step();
}

// A beep is recorded with text "hertz,milliseconds".
void ScriptedOperator::beep(int hertz, int milliseconds) {
    calls.push_back({"beep", std::to_string(hertz) + "," + std::to_string(milliseconds), ""});
}

// Progress is recorded with its text and a title "done/total".
void ScriptedOperator::progress(const std::string& text, long done, long total) {
    calls.push_back({"progress", text, std::to_string(done) + "/" + std::to_string(total)});
}

Date ScriptedOperator::askDate(const std::string& title, const std::string& label, Date date) {
    // The label is recorded as the text and the title as the title, the reverse of the parameter
    // order.
    calls.push_back({"askDate", label, title});
    // With no scripted date, the given date comes back unchanged, as if the operator accepted it.
    if (dates.empty()) return date;
    const Date answer = dates.front();
    dates.pop_front();
    return answer;
}

void ScriptedOperator::showPicture(const std::string& title, const std::string& path) {
    calls.push_back({"showPicture", path, title});
}

}  // namespace mp
