#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QApplication;
class QWidget;

namespace mp::testing {

// The one application object of a test program (offscreen platform).
QApplication& testApp();

// Runs `answer` on the next modal window that opens after this call (a
// message box, a dialog). Polls the event loop; a window that never opens
// leaves `answer` unrun, and a modal window left standing for 5 seconds is
// rejected so a test fails instead of hanging.
void whenModal(std::function<void(QWidget*)> answer);

// A queue of answers for the modal windows a test expects, in the order they
// come up: each answer runs once, on the next modal window that comes to the
// top (one newly opened, or one back on top after the window over it has
// closed), and what that window showed ("title|labels") is kept in seen().
// Answers may open further windows; those take the next answers. A modal
// window that stands 5 seconds without an answer is rejected, so a test fails
// instead of hanging. Lives as long as the object.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(std::function<void(QWidget*)> answer);
    // Clicks the button with that caption (UTF-8, "&" ignored).
    ModalScript& press(const QString& caption);
    // Types `keys` (UTF-8 text; "\t" is Tab, "\n" is Enter, "\x1b" is
    // Escape) into whatever has the focus, as the operator's keyboard would.
    ModalScript& type(const QString& keys);

    QStringList seen() const;
    int pending() const;  // answers not yet used

    struct State;  // shared with the polls that are under way

private:
    std::shared_ptr<State> m_state;
};

// Types `keys` as ModalScript::type does, into the focused control of the
// active window.
void typeKeys(const QString& keys);

// The button of `window` whose caption (shortcut "&" removed) is `text`, or
// nullptr. `text` is UTF-8 and compared with the caption as shown.
QAbstractButton* findButton(QWidget* window, const QString& text);
// Clicks that button; false when there is none.
bool clickButton(QWidget* window, const QString& text);
// All visible text of a window's labels, joined by newlines.
QString labelsOf(QWidget* window);

}  // namespace mp::testing
