/*
 * Builds fixed-size modal dialogs from ControlSpec values placed on a grid of kUnit pixels. Free
 * builder functions and the chainable ControlSpec setters fill a spec, and addControl turns each
 * spec into a widget: it colours it, places it, records it by id and in the enabling list, and
 * pairs any waiting captions with the next entry. Entries report refusals into m_refused, which
 * clickAllowed reads and clears, so one non-cancel button click is dropped after a refusal. Enter,
 * Escape, the close box and mnemonic letters on either keyboard layout are routed to the default
 * button, the cancel button or the marked control. The order in which controls are added matters,
 * because a caption binds to the next entry added and isLastEntry walks entries in that order.
 */
#include "platform/qtkit/dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "platform/qtkit/colour.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/keyboard_layout.h"

namespace mp {
namespace {

// Only the colours that are set are written. Setting a background also turns on autofill, because
// without it a plain widget does not paint its Window colour.
void applyColors(QWidget* w, const ControlSpec& def) {
    // With neither colour set, the widget keeps its inherited palette untouched.
    if (!def.foreground.isSet() && !def.background.isSet()) return;
    QPalette pal = w->palette();
    // The foreground goes to all three text roles, so labels (WindowText), edits (Text) and
    // buttons (ButtonText) all take it.
    if (def.foreground.isSet()) {
        pal.setColor(QPalette::WindowText, toQColor(def.foreground));
        pal.setColor(QPalette::Text, toQColor(def.foreground));
        pal.setColor(QPalette::ButtonText, toQColor(def.foreground));
    }
    if (def.background.isSet()) {
        pal.setColor(QPalette::Window, toQColor(def.background));
        pal.setColor(QPalette::Base, toQColor(def.background));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

// The character marked by "&" in a caption ("&&" is a plain "&"), lower
// case; 0 when there is none.
char32_t mnemonicOf(const QString& caption) {
    // The loop stops one character short of the end, so a trailing lone "&" marks nothing. For
    // example, "&Open" gives 'o', and "&&x" gives 0.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            // Skips the second "&" of a pair, so it is not read as the marker of the character
            // after it.
            ++i;
            continue;
        }
        return caption[i + 1].toLower().unicode();
    }
    return 0;
}

// The key code Qt gives a character's key: capital letters for Latin
// letters, the character itself otherwise.
int keyCodeOf(char32_t c) { return c >= U'a' && c <= U'z' ? static_cast<int>(c - U'a' + U'A') : static_cast<int>(c); }

// Fills only the fields every control shares; the rest keep ControlSpec's defaults for the caller
// to set.
ControlSpec make(int row, int col, int width, int height, ControlKind kind, std::string text) {
    ControlSpec s;
    s.row = row, s.col = col, s.width = width, s.height = height, s.kind = kind, s.text = std::move(text);
    return s;
}

}  // namespace

// ---- builders ----

ControlSpec& ControlSpec::named(std::string controlId) { id = std::move(controlId); return *this; }
// Each setter changes one field and returns *this, so calls chain, as in
// button(...).named("ok").asDefault().
ControlSpec& ControlSpec::validatedBy(std::function<bool()> check) { valid = std::move(check); return *this; }
// An unset Colour on either side leaves that side to the style, because applyColors checks isSet.
ControlSpec& ControlSpec::coloured(Colour text, Colour back) {
    foreground = text;
    background = back;
    return *this;
}
ControlSpec& ControlSpec::withTooltip(std::string tip) { tooltip = std::move(tip); return *this; }
ControlSpec& ControlSpec::asDefault() { isDefault = true; return *this; }
ControlSpec& ControlSpec::asCancel() { isCancel = true; return *this; }
ControlSpec& ControlSpec::enabledWhen(std::function<bool()> predicate) { enabled = std::move(predicate); return *this; }

// Unlike the other builders, label takes its text before the width and height.
ControlSpec label(int row, int col, std::string text, int width, int height) {
    return make(row, col, width, height, ControlKind::Label, std::move(text));
}
ControlSpec centredText(int row, int col, int width, int height, std::string text) {
    return make(row, col, width, height, ControlKind::CenteredText, std::move(text));
}
ControlSpec entry(int row, int col, int width, int height, std::string value, std::string picture) {
    ControlSpec s = make(row, col, width, height, ControlKind::Entry, std::move(value));
    s.picture = std::move(picture);
    return s;
}
// Built as an ordinary entry and then retagged, so makeEntry turns on secret display for it.
ControlSpec hiddenEntry(int row, int col, int width, int height, std::string value, std::string picture) {
    ControlSpec s = entry(row, col, width, height, std::move(value), std::move(picture));
    s.kind = ControlKind::HiddenEntry;
    return s;
}
// A plain button becomes the default or cancel button only through asDefault/asCancel or the
// DefaultButton/CancelButton kinds.
ControlSpec button(int row, int col, int width, int height, std::string caption, std::function<void()> action) {
    ControlSpec s = make(row, col, width, height, ControlKind::Button, std::move(caption));
    s.action = std::move(action);
    return s;
}
// The text field carries the picture file name, which makeButton hands to PictureButton along with
// the tooltip.
ControlSpec pictureButton(int row, int col, int width, int height, std::string file, std::string tooltip,
                          std::function<void()> action) {
    ControlSpec s = make(row, col, width, height, ControlKind::PictureButton, std::move(file));
    s.tooltip = std::move(tooltip);
    s.action = std::move(action);
    return s;
}
ControlSpec picture(int row, int col, int width, int height, std::string file, std::function<void()> action) {
    ControlSpec s = make(row, col, width, height, ControlKind::Picture, std::move(file));
    s.action = std::move(action);
    return s;
}
ControlSpec textBox(int row, int col, int width, int height, std::string text) {
    return make(row, col, width, height, ControlKind::TextBox, std::move(text));
}
// The text stays empty, and the items become the list's rows.
ControlSpec listBox(int row, int col, int width, int height, std::vector<std::string> items) {
    ControlSpec s = make(row, col, width, height, ControlKind::ListBox, {});
    s.items = std::move(items);
    return s;
}

// ---- KitDialog ----

KitDialog::KitDialog(QWidget* parent, const std::string& title, int outerWidth, int outerHeight,
                     const QFont& font)
    : QDialog(parent) {
    setWindowTitle(qs(title));
    setFont(font);
    // The declared outer size is the room the controls are placed in.
    setFixedSize(outerWidth, outerHeight);
    setModal(true);
}

// The order of the vector is the order of addition, which decides caption buddies and the last
// entry.
void KitDialog::addControls(const std::vector<ControlSpec>& controls) {
    for (const ControlSpec& def : controls) addControl(def);
}

// Any spec gives a widget, so the typed add* wrappers below only need to cast the result.
QWidget* KitDialog::addControl(const ControlSpec& def) {
    QWidget* w = makeControl(def);
    applyColors(w, def);
    place(w, def);
    // A duplicate id replaces the earlier widget in lookups, and an empty id is not recorded.
    if (!def.id.empty()) m_controls[def.id] = w;
    if (def.enabled) {
        m_enabling.emplace_back(w, def.enabled);
        // The predicate is evaluated once here and again only in refreshEnabled.
        w->setEnabled(def.enabled());
    }
    bindBuddy(w);
    return w;
}

// The cast gives nullptr when the spec's kind makes another widget type, for example addEntry on a
// button spec.
PictureEdit* KitDialog::addEntry(const ControlSpec& def) { return qobject_cast<PictureEdit*>(addControl(def)); }
QAbstractButton* KitDialog::addButton(const ControlSpec& def) {
    return qobject_cast<QAbstractButton*>(addControl(def));
}
QLabel* KitDialog::addLabel(const ControlSpec& def) { return qobject_cast<QLabel*>(addControl(def)); }

QWidget* KitDialog::control(const std::string& id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

PictureEdit* KitDialog::entry(const std::string& id) const { return qobject_cast<PictureEdit*>(control(id)); }

// Gives an empty string both for an unknown id and for a control that is not an entry, so callers
// cannot tell those apart from an empty entry.
std::string KitDialog::value(const std::string& id) const {
    PictureEdit* e = entry(id);
    return e ? e->value() : std::string();
}

// Runs after every button click that gets through (see makeButton). Other changes to the state the
// predicates read need an explicit call.
void KitDialog::refreshEnabled() {
    for (auto& [w, predicate] : m_enabling) w->setEnabled(predicate());
}

// One-shot: reading the flag clears it, so the next click is allowed unless a new refusal arrives
// first.
bool KitDialog::clickAllowed() {
    bool allowed = m_refused == nullptr;
    m_refused = nullptr;
    return allowed;
}

// The spec's grid size is handed to PictureView only; every widget's geometry is set afterwards by
// place.
QWidget* KitDialog::makeControl(const ControlSpec& def) {
    QSize size(def.width * kUnit, def.height * kUnit);
    switch (def.kind) {
    case ControlKind::Label:
    case ControlKind::CenteredText:
        return makeText(def);
    case ControlKind::Entry:
    case ControlKind::HiddenEntry:
        return makeEntry(def);
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    case ControlKind::CancelButton:
    case ControlKind::PictureButton:
    case ControlKind::CancelPictureButton:
        return makeButton(def);
    case ControlKind::Picture: {
        auto* view = new PictureView(def.text, size, this);
        if (def.action) view->setAction(def.action);
        return view;
    }
    case ControlKind::TextBox:
        return new QPlainTextEdit(qs(def.text), this);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        for (const std::string& item : def.items) list->addItem(qs(item));
        // Gives the list a current row from the start; an empty list is left without one.
        if (list->count() > 0) list->setCurrentRow(0);
        return list;
    }
    }
    // Reached for a kind not handled above. An empty widget keeps addControl working.
    return new QWidget(this);
}

QWidget* KitDialog::makeText(const ControlSpec& def) {
    auto* label = new QLabel(qs(def.text), this);
    // Plain text keeps captions from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (def.kind == ControlKind::CenteredText) label->setAlignment(Qt::AlignCenter);
    // The caption waits for the next entry added; if none follows, it never gets a buddy.
    if (mnemonicOf(label->text()) != 0) m_waitingBuddy.push_back(label);
    return label;
}

QWidget* KitDialog::makeEntry(const ControlSpec& def) {
    auto* edit = new PictureEdit(def.text, def.picture, this);
    edit->setSecret(def.kind == ControlKind::HiddenEntry);
    // Zero margins let the text fill the box sized from grid units.
    edit->setTextMargins(0, 0, 0, 0);
    if (def.valid) edit->setValid(def.valid);
    // Enter goes through enterInEntry rather than keyPressEvent, so the last entry can run its
    // check before the default button is clicked.
    edit->setEnterAction([this, edit] { enterInEntry(edit); });
    // Remembers the latest refusing entry; clickAllowed then drops one non-cancel click.
    connect(edit, &PictureEdit::refused, this, [this, edit] { m_refused = edit; });
    // A refusal lifted without a change of text (what the check depends on
    // changed meanwhile) no longer holds the buttons back.
    connect(edit, &PictureEdit::passed, this, [this, edit] {
        if (m_refused == edit) m_refused = nullptr;
    });
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (m_refused == edit) m_refused = nullptr;
    });
    // m_entries keeps addition order, which isLastEntry walks.
    m_entries.push_back(edit);
    return edit;
}

QWidget* KitDialog::makeButton(const ControlSpec& def) {
    QSize size(def.width * kUnit, def.height * kUnit);
    bool pictureKind = def.kind == ControlKind::PictureButton || def.kind == ControlKind::CancelPictureButton;
    // A button counts as cancel through asCancel or through either cancel kind.
    bool cancel = def.isCancel || def.kind == ControlKind::CancelButton || def.kind == ControlKind::CancelPictureButton;
    QPushButton* button = pictureKind ? new mp::PictureButton(def.text, def.tooltip, size, this)
                                      : new QPushButton(qs(def.text), this);
    button->setAutoDefault(false);  // Enter is the dialog's business (keyPressEvent)
    if (def.isDefault || def.kind == ControlKind::DefaultButton) {
        button->setDefault(true);
        // With several default specs, the last one added is the one Enter and enterInEntry use.
        // The same holds for m_cancel below.
        m_default = button;
    }
    if (cancel) {
        button->setFocusPolicy(Qt::TabFocus);  // a click leaves the entry as it is
        m_cancel = button;
    }
    // The action is copied into the lambda, so it does not depend on the spec living on.
    auto action = def.action;
    connect(button, &QPushButton::clicked, this, [this, cancel, action] {
        // clickAllowed runs first even for cancel, so any click clears a pending refusal; a cancel
        // button goes through regardless.
        if (!clickAllowed() && !cancel) return;
        if (action) action();
        else if (cancel) reject();
        refreshEnabled();
    });
    // Picture buttons get no mnemonic, because their text is a file name.
    if (!pictureKind) addMnemonics(def.text, button);
    return button;
}

void KitDialog::place(QWidget* w, const ControlSpec& def) {
    QSize hint = w->sizeHint();
    // A width or height of zero or less falls back to the size hint; otherwise grid units scale by
    // kUnit. For example, width 10 gives 10*kUnit pixels.
    int width = def.width > 0 ? def.width * kUnit : hint.width();
    int height = def.height > 0 ? def.height * kUnit : hint.height();
    w->setGeometry(def.col * kUnit, def.row * kUnit, width, height);
}

// A caption with a shortcut letter leads to the entry that follows it.
void KitDialog::bindBuddy(QWidget* w) {
    // Only entries take buddies. Captions waiting past a button or a list stay queued for the next
    // entry.
    if (!qobject_cast<PictureEdit*>(w)) return;
    for (QLabel* label : m_waitingBuddy) {
        // Several waiting captions can point at the same entry, and each adds its own mnemonic.
        label->setBuddy(w);
        addMnemonics(cp(label->text()), w);
    }
    m_waitingBuddy.clear();
}

// Qt itself presses the marked letter with Alt on the layout it was written
// in; the same key on the other layout is added here.
void KitDialog::addMnemonics(const std::string& caption, QWidget* target) {
    char32_t key = mnemonicOf(qs(caption));
    if (key == 0) return;
    // Kept for pressPlainMnemonic, which handles letters typed without Alt.
    m_mnemonics.push_back({key, target});
    char32_t other = sameKeyOtherLayout(key);
    // With no counterpart on the other layout, only Qt's own Alt handling applies.
    if (other == 0) return;
    // keyCodeOf turns a Latin letter into its capital key code, so the shortcut is Alt plus that
    // key.
    auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(keyCodeOf(other)))), this);
    connect(shortcut, &QShortcut::activated, this, [this, target] { pressMnemonic(target); });
}

void KitDialog::pressMnemonic(QWidget* target) {
    // Disabled or hidden targets ignore the key; targets that are not buttons just take the focus.
    if (!target->isEnabled() || !target->isVisible()) return;
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button) {
        target->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Pressing a button by its letter leaves the entry as a click would; a
    // cancel leaves it unchecked.
    if (button != m_cancel) button->setFocus(Qt::ShortcutFocusReason);
    button->click();
}

// A letter typed while the focus is on a button (no entry takes it) presses
// the button whose caption marks it, on either layout.
bool KitDialog::pressPlainMnemonic(QKeyEvent* e) {
    // Letters held with Alt are left to Qt and the added shortcuts.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (e->text().isEmpty() || !qobject_cast<QAbstractButton*>(focusWidget())) return false;
    // Only the first character of the typed text counts, in lower case.
    char32_t typed = e->text().at(0).toLower().unicode();
    for (const Mnemonic& m : m_mnemonics) {
        // Entry buddies are skipped, so a letter typed on a button never moves the focus to an
        // entry.
        if (!qobject_cast<QAbstractButton*>(m.target)) continue;
        // Matches in both directions across layouts; the first mnemonic in addition order wins.
        if (m.key == typed || sameKeyOtherLayout(m.key) == typed ||
            sameKeyOtherLayout(typed) == m.key) {
            pressMnemonic(m.target);
            return true;
        }
    }
    return false;
}

// True when no enabled, visible entry follows edit in addition order. For entries A, B, C with C
// disabled, B counts as last. It is also true for an edit that is not in the list.
bool KitDialog::isLastEntry(PictureEdit* edit) const {
    bool after = false;
    for (PictureEdit* e : m_entries) {
        if (after && e->isEnabled() && e->isVisible()) return false;
        if (e == edit) after = true;
    }
    return true;
}

// Enter in an entry: on to the next control, or, from the last entry of a
// dialog with a default button, that button (the entry is left first, so its
// check runs).
void KitDialog::enterInEntry(PictureEdit* edit) {
    // Without an enabled default button, or with entries still after this one, Enter just moves
    // on.
    if (!m_default || !m_default->isEnabled() || !isLastEntry(edit)) {
        edit->moveOn();
        return;
    }
    // A refused check keeps the focus and does not click.
    if (!edit->leaveChecked()) return;
    m_default->click();
}

void KitDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button takes Enter itself, otherwise the default does. A disabled target
        // swallows the key.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        QAbstractButton* target = focused ? focused : m_default;
        if (target && target->isEnabled()) target->click();
        return;
    }
    case Qt::Key_Escape:
        // Escape with a disabled cancel button does nothing; with no cancel button, the dialog
        // rejects.
        if (m_cancel && m_cancel->isEnabled()) m_cancel->click();
        else if (!m_cancel) reject();
        return;
    default:
        break;
    }
    // Other keys try a plain mnemonic before the standard dialog handling.
    if (pressPlainMnemonic(e)) return;
    QDialog::keyPressEvent(e);
}

// The close box is the cancel button when the dialog has one.
void KitDialog::closeEvent(QCloseEvent* e) {
    if (!m_cancel) {
        QDialog::closeEvent(e);
        return;
    }
    // Ignoring the event keeps the dialog open; the cancel click's action decides. With the cancel
    // button disabled, the close box does nothing.
    e->ignore();
    if (m_cancel->isEnabled()) m_cancel->click();
}

}  // namespace mp
