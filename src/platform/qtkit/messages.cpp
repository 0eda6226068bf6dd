/*
 * Implements the operator prompts on Qt: plain-text message and yes/no boxes with Thai button
 * captions, a modal please-wait box, a progress dialog, and small KitDialog screens for a date and
 * a picture. QtOperator passes each call on with its stored parent, and a null parent falls back
 * to the active window. Texts arrive in code page 874 and are converted with qs; the button
 * captions are UTF-8.
 */
#include "platform/qtkit/messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qtkit/dialog.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"

namespace mp {

const char* const kBoxOk = "ตกลง";
const char* const kBoxCancel = "ยกเลิก";
const char* const kBoxYes = "ใช่";
const char* const kBoxNo = "ไม่ใช่";

namespace {

struct BoxLook {
    QMessageBox::Icon icon;
    const char* defaultTitle;
};

BoxLook lookOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information: return {QMessageBox::Information, "Information"};
    case MessageKind::Alert: return {QMessageBox::Warning, "Alert"};
    case MessageKind::Stop: return {QMessageBox::Critical, "Stop"};
    }
    // Reached only by a value outside the enumeration: no icon and an empty default title.
    return {QMessageBox::NoIcon, ""};
}

QString titleOr(const std::string& title, const char* fallback) {
    // The default titles are ASCII, read as Latin-1; a given title is code page 874.
    return title.empty() ? QString::fromLatin1(fallback) : qs(title);
}

// With no parent, a box attaches to whichever window is active at that moment, which may be none.
QWidget* parentOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

// The standard buttons speak the program's language.
void thaiButtons(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, kBoxOk}, {QMessageBox::Cancel, kBoxCancel},
        {QMessageBox::Yes, kBoxYes}, {QMessageBox::No, kBoxNo},
    };
    // button() gives null for a standard button the box does not have, so only the buttons present
    // are renamed.
    for (auto [which, text] : texts)
        if (QAbstractButton* b = box.button(which)) b->setText(QString::fromUtf8(text));
}

}  // namespace

void messageBox(QWidget* parent, MessageKind kind, const std::string& text, const std::string& title) {
    BoxLook look = lookOf(kind);
    QMessageBox box(look.icon, titleOr(title, look.defaultTitle), qs(text), QMessageBox::Ok, parentOr(parent));
    // Plain text, so the message is never taken as rich text markup.
    box.setTextFormat(Qt::PlainText);
    thaiButtons(box);
    box.exec();
}

bool yesNoBox(QWidget* parent, const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Question, titleOr(title, "Question"), qs(text),
                    QMessageBox::Yes | QMessageBox::No, parentOr(parent));
    box.setTextFormat(Qt::PlainText);
    thaiButtons(box);
    // Enter and Escape both answer No, so only choosing Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

WaitBox::WaitBox(QWidget* parent, const std::string& text) : QDialog(parentOr(parent)) {
    // A title bar without the close and other window buttons, so the operator cannot dismiss the
    // box while the step runs.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(qs(text), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    setMinimumWidth(260);
    show();
    // Painted before the step starts: the step may not let the window system run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

// Hidden on destruction, so the box stands exactly as long as the WaitBox object in wait().
WaitBox::~WaitBox() { hide(); }

QtOperator::QtOperator(QWidget* parent) : m_parent(parent) {}
QtOperator::~QtOperator() = default;

void QtOperator::message(const std::string& text, const std::string& title) {
    messageBox(m_parent, MessageKind::Information, text, title);
}
void QtOperator::alert(const std::string& text, const std::string& title) {
    messageBox(m_parent, MessageKind::Alert, text, title);
}
void QtOperator::stop(const std::string& text, const std::string& title) {
    messageBox(m_parent, MessageKind::Stop, text, title);
}
bool QtOperator::yesNo(const std::string& text, const std::string& title) { return yesNoBox(m_parent, text, title); }

void QtOperator::wait(const std::string& text, const std::function<void()>& step) {
    WaitBox box(m_parent, text);
    // The box is destroyed with this scope, so it stays up until step returns or throws.
    step();
}

// The pitch and length belong to the PC speaker; the desktop gives one bell.
void QtOperator::beep(int, int) { QApplication::beep(); }

void QtOperator::progress(const std::string& text, long done, long total) {
    // A non-positive total, or done reaching total, closes the dialog; the next call with work
    // left makes a fresh one.
    if (total <= 0 || done >= total) {
        m_progress.reset();
        return;
    }
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(qs(text), QString(), 0, 1000, parentOr(m_parent));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(0);
    }
    m_progress->setLabelText(qs(text));
    // Scaled to 0..1000 in long arithmetic: done 3 of total 8 gives 3000 / 8 = 375.
    m_progress->setValue(static_cast<int>(done * 1000 / total));
    // User input is excluded so the dialog paints without the operator acting on windows while the
    // work runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The result of exec is not looked at: the entry's buffer is parsed however the dialog closes.
Date QtOperator::askDate(const std::string& title, const std::string& label, Date date) {
    KitDialog dlg(m_parent, title, 300, 150, m_parent ? m_parent->font() : QFont());
    // The button's action captures this pointer; the dialog lives on the stack past exec, where
    // the action runs.
    KitDialog* d = &dlg;
    dlg.addControls({
        mp::label(10, 10, label, 50, 18),
        entry(10, 60, 70, 18, date.toText(), "99/99/9999").named("date"),
        button(40, 60, 40, 20, T("&ตกลง"), [d] { d->accept(); }).asDefault().named("ok"),
    });
    // Focus moved by the program, so no entry check runs here.
    dlg.entry("date")->setFocus();
    dlg.exec();
    return Date::parse(dlg.value("date"));
}

void QtOperator::showPicture(const std::string& title, const std::string& path) {
    KitDialog dlg(m_parent, title, 300, 200, m_parent ? m_parent->font() : QFont());
    KitDialog* d = &dlg;
    // A click on the picture accepts the dialog; with no cancel button, Escape or the close box
    // close it.
    dlg.addControl(picture(0, 0, 150, 100, path, [d] { d->accept(); }).named("picture"));
    dlg.exec();
}

}  // namespace mp
