/*
 * Supplies the single application object for tests and helpers that answer modal windows by
 * polling the event loop every 10 ms with single-shot timers. whenModal answers one window: the
 * first visible modal that differs from whatever was on top when it was called. ModalScript keeps
 * a queue of answers in a State that it owns. Its polls hold that State only through weak
 * pointers, so a poll that fires after the script is gone does nothing. Both helpers reject a
 * QDialog that stands unanswered for 5 seconds. typeKeys, findButton, clickButton and labelsOf act
 * directly on the focused widget or on a window's children.
 */
#include "platform/qtkit/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>
#include <deque>
#include <memory>

namespace mp::testing {

// Created on the first call and never deleted. argc and argv are static because QApplication keeps
// references to them for its whole life.
QApplication& testApp() {
    static int argc = 1;
    static char name[] = "mixplant_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Off screen, unless a test runs in a real X server (Xvfb) and asks for it.
        if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

namespace {

// before is a QPointer, so if that window is destroyed it becomes null and any modal then counts
// as new. The poll reschedules itself until it answers or 5 seconds pass.
void poll(QPointer<QWidget> before, std::function<void(QWidget*)> answer, std::shared_ptr<QElapsedTimer> clock) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != before) {
        if (modal->isVisible()) {
            answer(modal);
            return;
        }
    }
    if (clock->elapsed() > 5000) {  // whatever stands is rejected, so the test fails and ends
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        return;
    }
    // The captured clock is shared across polls, so elapsed time counts from the whenModal call,
    // not from the latest poll.
    QTimer::singleShot(10, [before, answer, clock] { poll(before, answer, clock); });
}

// Every '&' is removed from both sides of a comparison, so "&Save" and "Save" match.
QString plain(QString s) { return s.remove('&'); }

}  // namespace

// ---- ModalScript ----

struct ModalScript::State {
    // Answers are taken from the front, one per window that comes to the top.
    std::deque<std::function<void(QWidget*)>> answers;
    QStringList seen;
    // Null while no modal is showing, so a window that comes back on top after the one over it
    // closes counts as new.
    QPointer<QWidget> lastTop;
    QElapsedTimer since;  // since the top window last changed or was answered
    // Set by the destructor. It ends polls already scheduled by a poll that still holds the State,
    // such as one running an answer inside a nested event loop.
    bool stopped = false;
};

namespace {

// Gives "title|label\nlabel". Empty labels are skipped.
QString showing(QWidget* w) {
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
    return w->windowTitle() + "|" + texts.join('\n');
}

void pollScript(std::weak_ptr<ModalScript::State> weak);

void schedule(std::weak_ptr<ModalScript::State> weak) {
    QTimer::singleShot(10, [weak] { pollScript(weak); });
}

void pollScript(std::weak_ptr<ModalScript::State> weak) {
    auto state = weak.lock();
    if (!state || state->stopped) return;
    schedule(weak);  // first: an answer may run a nested event loop
    QWidget* top = QApplication::activeModalWidget();
    if (!top || !top->isVisible()) {
        state->lastTop = nullptr;
        return;
    }
    if (top != state->lastTop) {
        if (!top->isActiveWindow()) {  // keys reach only the active window: answered on a later poll
            top->activateWindow();
            return;
        }
        state->lastTop = top;
        state->since.restart();
        // With no answer queued, the window is still recorded and its clock restarted, so the
        // 5-second rejection below applies to it.
        if (state->answers.empty()) return;
        // The answer is taken off the queue before it runs, so a window it opens gets the next
        // answer.
        auto answer = std::move(state->answers.front());
        state->answers.pop_front();
        state->seen << showing(top);
        answer(top);
        return;
    }
    if (state->since.elapsed() > 5000) {  // nobody will answer it: the test fails rather than hangs
        if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
        // Restarting gives a window that ignores reject() another 5 seconds before the next try.
        state->since.restart();
    }
}

}  // namespace

// The clock starts here and the first poll is scheduled, so answers added by then() afterwards are
// still used.
ModalScript::ModalScript() : m_state(std::make_shared<State>()) {
    m_state->since.start();
    schedule(m_state);
}

ModalScript::~ModalScript() { m_state->stopped = true; }

ModalScript& ModalScript::then(std::function<void(QWidget*)> answer) {
    m_state->answers.push_back(std::move(answer));
    return *this;
}

ModalScript& ModalScript::press(const QString& caption) {
    return then([caption](QWidget* w) { clickButton(w, caption); });
}

ModalScript& ModalScript::type(const QString& keys) {
    return then([keys](QWidget*) { typeKeys(keys); });
}

QStringList ModalScript::seen() const { return m_state->seen; }
int ModalScript::pending() const { return static_cast<int>(m_state->answers.size()); }

// The target is looked up again for each character, because a key such as Tab or Enter may move
// the focus or close the window. With no focus and no modal, the remaining characters are dropped.
void typeKeys(const QString& keys) {
    for (QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeModalWidget();
        if (!target) return;
        switch (c.unicode()) {
        case '\t': QTest::keyClick(target, Qt::Key_Tab); break;
        case '\n': QTest::keyClick(target, Qt::Key_Return); break;
        case 0x1b: QTest::keyClick(target, Qt::Key_Escape); break;
        default:
            if (c.unicode() < 0x80) {
                QTest::keyClick(target, c.toLatin1());
            } else {  // a Thai key: on X11 its key code is the character itself
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
            }
        }
        QApplication::processEvents();  // the program has its turn between two keys, as at a keyboard
    }
}

// The window on top now is recorded so that it is not mistaken for the new one.
void whenModal(std::function<void(QWidget*)> answer) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QTimer::singleShot(10, [before, answer, clock] { poll(before, answer, clock); });
}

// Returns the first match in findChildren order, which includes nested children.
QAbstractButton* findButton(QWidget* window, const QString& text) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (plain(b->text()) == plain(text)) return b;
    return nullptr;
}

bool clickButton(QWidget* window, const QString& text) {
    QAbstractButton* b = findButton(window, text);
    if (!b) return false;
    b->click();
    return true;
}

QString labelsOf(QWidget* window) {
    QStringList texts;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
    return texts.join('\n');
}

}  // namespace mp::testing
