#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/colour.h"

class QAbstractButton;
class QLabel;

namespace mp {

class PictureEdit;

// The kinds of control a screen places.
enum class ControlKind {
    Label,          // text, left-aligned
    CenteredText,   // text, centred in its place
    Entry,          // PictureEdit; text = initial value, picture = edit picture
    HiddenEntry,    // an entry whose typed characters are hidden
    Button,         // push button with a caption
    DefaultButton,  // a push button that is the dialog's default (see KitDialog)
    CancelButton,   // push button that is the dialog's cancel: no validation of the entry left
    PictureButton,  // text = picture file, tooltip
    CancelPictureButton,  // a picture button that is the dialog's cancel
    Picture,        // text = picture file; with an action a click runs it
    TextBox,        // multi-line text that can be scrolled and typed in
    ListBox,        // items, one per line
};

// One control of a screen, placed in layout units (half the scale of the
// dialog's declared outer size): top row, left column, width and height. A
// size of 0 fits the control to its content. Screens build these with the
// builder functions below rather than by position.
struct ControlSpec {
    int row = 0;
    int col = 0;
    int width = 0;
    int height = 0;
    ControlKind kind = ControlKind::Label;
    std::string text;                 // code page 874
    std::function<void()> action;     // buttons and pictures
    std::string id;                   // for control() / entry(); may be empty
    std::string picture;              // edit picture of an entry
    std::string tooltip;              // picture buttons
    Colour foreground;                // none: the dialog's own
    Colour background;
    std::vector<std::string> items;   // list boxes
    std::function<bool()> valid;      // entries: runs on leaving; false keeps the focus
    bool isDefault = false;           // buttons: pressed by Enter (see KitDialog)
    bool isCancel = false;            // buttons: pressed by Escape and the close box
    std::function<bool()> enabled;    // enabled while true (see KitDialog::refreshEnabled)

    // Chained settings of the builders: `button(...).asDefault().named("ok")`.
    ControlSpec& named(std::string controlId);
    ControlSpec& validatedBy(std::function<bool()> check);
    ControlSpec& coloured(Colour text, Colour back = Colour());
    ControlSpec& withTooltip(std::string tip);
    ControlSpec& asDefault();
    ControlSpec& asCancel();
    ControlSpec& enabledWhen(std::function<bool()> predicate);
};

// Builders of the control table, in the order the screens are specified:
// position (row, column), size (width, height; 0 fits the content), then what
// the control shows and does. Texts in code page 874.
ControlSpec label(int row, int col, std::string text, int width = 0, int height = 0);
ControlSpec centredText(int row, int col, int width, int height, std::string text);
ControlSpec entry(int row, int col, int width, int height, std::string value, std::string picture);
ControlSpec hiddenEntry(int row, int col, int width, int height, std::string value, std::string picture);
ControlSpec button(int row, int col, int width, int height, std::string caption, std::function<void()> action = {});
ControlSpec pictureButton(int row, int col, int width, int height, std::string file, std::string tooltip,
                          std::function<void()> action = {});
ControlSpec picture(int row, int col, int width, int height, std::string file, std::function<void()> action = {});
ControlSpec textBox(int row, int col, int width, int height, std::string text);
ControlSpec listBox(int row, int col, int width, int height, std::vector<std::string> items);

// A modal dialog sized by its declared outer size with its controls placed
// in layout units. Centred on its parent.
//
// Keyboard, as operators use it: Enter in an entry moves on to the next
// control (leaving the entry, so its check runs); Enter in the last entry
// presses the default button when the dialog has one; Enter on a focused
// button presses it. Escape and the close box press the cancel button (or
// close the dialog when it has none). A letter marked with "&" in a caption
// is pressed with Alt on either keyboard layout, Thai or English, and alone
// while the focus is on a button.
//
// Checks on leaving: only the operator leaving an entry (Tab, Enter, a click
// elsewhere, a shortcut) runs its check; focus moved by the program never
// does. A refusal keeps the focus in that entry; a button click while it
// stands does nothing (cancel buttons excepted); any change of the entry's
// text lifts it.
class KitDialog : public QDialog {
    Q_OBJECT
public:
    // `title` in code page 874; `outerWidth` by `outerHeight` as the screen declares it.
    KitDialog(QWidget* parent, const std::string& title, int outerWidth, int outerHeight, const QFont& font);

    static constexpr int kUnit = 2;  // pixels per layout unit

    void addControls(const std::vector<ControlSpec>& controls);
    QWidget* addControl(const ControlSpec& def);
    // Typed handles: the control made of `def`, as what it is.
    PictureEdit* addEntry(const ControlSpec& def);
    QAbstractButton* addButton(const ControlSpec& def);
    QLabel* addLabel(const ControlSpec& def);

    QWidget* control(const std::string& id) const;  // nullptr when there is none
    PictureEdit* entry(const std::string& id) const;
    std::string value(const std::string& id) const;  // an entry's buffer, code page 874

    QAbstractButton* defaultButton() const { return m_default; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    // Enables each control that has a predicate by it; runs after every
    // button's action and whenever the screen calls it.
    void refreshEnabled();

    // A button click right after an entry refused to be left does nothing:
    // the operator has to mend the entry first.
    bool clickAllowed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct Mnemonic {
        char32_t key;  // lower case
        QWidget* target;
    };
    QWidget* makeControl(const ControlSpec& def);
    QWidget* makeText(const ControlSpec& def);
    QWidget* makeEntry(const ControlSpec& def);
    QWidget* makeButton(const ControlSpec& def);
    void place(QWidget* w, const ControlSpec& def);
    void bindBuddy(QWidget* w);
    void addMnemonics(const std::string& caption, QWidget* target);
    void pressMnemonic(QWidget* target);
    bool pressPlainMnemonic(QKeyEvent* e);
    void enterInEntry(PictureEdit* edit);
    bool isLastEntry(PictureEdit* edit) const;

    std::map<std::string, QWidget*> m_controls;
    std::vector<QLabel*> m_waitingBuddy;
    std::vector<PictureEdit*> m_entries;
    std::vector<Mnemonic> m_mnemonics;
    std::vector<std::pair<QWidget*, std::function<bool()>>> m_enabling;
    QAbstractButton* m_default = nullptr;
    QAbstractButton* m_cancel = nullptr;
    PictureEdit* m_refused = nullptr;  // the entry whose refusal stands
};

}  // namespace mp
