// The shell's dialogs driven by keys alone, as operators drive them: code,
// Tab, password, Enter; Enter on the exit confirmation; the shortcut letters
// on the Thai and the English layout; checks on leaving that neither loop
// nor swallow the next click.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/startup.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/test_site_ui.h"
#include "app/ui/user_dialogs.h"
#include "app/users/users.h"

namespace mp {
namespace {

using testing::ModalScript;
using testing::typeKeys;
using testing::u;

class Keyboard : public testing::UiSiteTest {};

// Alt with a key, as the keyboard sends it: on the Thai layout the key code
// of a Thai letter is the letter itself.
void altKey(QWidget* w, char32_t key) {
    const int code = key >= U'a' && key <= U'z' ? static_cast<int>(key - U'a' + U'A') : static_cast<int>(key);
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(code), QString::fromUcs4(&key, 1), Qt::AltModifier);
}

TEST_F(Keyboard, LoginByCodeTabPasswordEnter) {
    struct Case {
        const char* keys;
        bool loggedIn;
    };
    const Case cases[] = {
        {"sup\t123456\n", true},
        {"sup\n123456\n", true},  // Enter moves on from the code as Tab does
        {"sup\t123456\x1b", false},  // Escape is the cancel button
    };
    for (const Case& c : cases) {
        settings().CUSER.clear();
        ModalScript script;
        script.type(u(c.keys));
        EXPECT_EQ(runLogin(nullptr, font, {}), c.loggedIn) << c.keys;
        EXPECT_EQ(settings().CUSER, c.loggedIn ? "SUP" : "") << c.keys;
        EXPECT_EQ(script.pending(), 0);
    }
}

// A wrong password: the refusal box answers to Enter (its "ตกลง"), the login
// stands with the focus where it was, and the right password then logs in.
TEST_F(Keyboard, RefusedLoginBoxAnsweredByEnterThenAnotherTry) {
    ModalScript script;
    script.type(u("sup\t999999\n"))
        .type(u("\n"))  // the refusal box
        .then([](QWidget* login) {
            auto* d = static_cast<KitDialog*>(login);
            d->entry("password")->setFocus();
            d->entry("password")->setCursorPosition(0);
            typeKeys(u("123456\n"));
        });
    EXPECT_TRUE(runLogin(nullptr, font, {}));
    ASSERT_EQ(script.seen().size(), 3);
    EXPECT_TRUE(script.seen()[1].startsWith(qs(T(shelltext::kLoginRefusedTitle)) + "|"));
    EXPECT_EQ(settings().CUSER, "SUP");
}

TEST_F(Keyboard, ExitConfirmationByEnterOrEscape) {
    struct Case {
        const char* keys;
        bool confirmed;
    };
    const Case cases[] = {{"\n", true}, {"\x1b", false}, {"\t\n", false}};  // Tab moves to cancel
    for (const Case& c : cases) {
        ModalScript script;
        script.type(u(c.keys));
        EXPECT_EQ(runFinish(nullptr, font), c.confirmed) << c.keys;
    }
}

// The shortcut letter of "&ตกลง" is on the key of "9", that of "&ยกเลิก" on
// "p": Alt with either character presses the button, whichever layout is on.
TEST_F(Keyboard, ShortcutLettersOnBothLayouts) {
    struct Case {
        char32_t key;
        bool confirmed;
    };
    const Case cases[] = {{U'ต', true}, {U'9', true}, {U'ย', false}, {U'p', false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(openTable(*findTable("UNIT")));
        ModalScript script;
        script.then([&c](QWidget* w) { altKey(w, c.key); });
        EXPECT_EQ(runFinish(nullptr, font), c.confirmed) << static_cast<int>(c.key);
        EXPECT_EQ(workAreas().table("UNIT") == nullptr, c.confirmed);  // a confirmed exit closes the tables
        workAreas().closeAll();
    }
    // A caption's letter leads to its entry on either layout: "รหัสใ&หม่" is on "s".
    standOn("OPR");
    for (char32_t key : {U'ห', U's'}) {
        bool reached = false;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = static_cast<KitDialog*>(w);
            altKey(d->focusWidget(), key);
            reached = d->entry("new")->hasFocus();
            typeKeys(u("\x1b"));
        });
        runPasswordDialog(nullptr, font);
        EXPECT_TRUE(reached) << static_cast<int>(key);
    }
}

// Counts the focus changes of a window's entries.
class FocusCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && qobject_cast<PictureEdit*>(o)) ++count;
        return QObject::eventFilter(o, e);
    }
};

// Tab out of the blank old password: the focus comes back once and stays;
// no entry sends it to and fro while the dialog sits there, and what is typed
// next lands in the old-password entry.
TEST_F(Keyboard, BlankPasswordEntriesDoNotBounceTheFocus) {
    standOn("OPR");
    int focusChanges = -1;
    std::string oldTyped, newTyped;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = static_cast<KitDialog*>(w);
        FocusCounter counter;
        QApplication::instance()->installEventFilter(&counter);
        typeKeys(u("\t"));
        QTest::qWait(1000);
        focusChanges = counter.count;
        QApplication::instance()->removeEventFilter(&counter);
        typeKeys(u("ab"));
        oldTyped = d->value("old");
        newTyped = d->value("new");
        typeKeys(u("\x1b"));
    });
    runPasswordDialog(nullptr, font);
    EXPECT_LE(focusChanges, 2);  // into "new" by Tab, back into "old" by the refusal
    EXPECT_EQ(oldTyped, "AB    ");
    EXPECT_EQ(newTyped, "      ");
}

// A refused level digit is mended by typing; the first click on save then saves.
TEST_F(Keyboard, SaveWorksOnTheFirstClickAfterARefusedEntryIsMended) {
    ASSERT_TRUE(USERCHK("SUP", "123456"));
    standOn("OPR");
    ModalScript script;
    script.then([](QWidget* w) {
              auto* d = static_cast<KitDialog*>(w);
              d->entry("r2")->setFocus();
              d->entry("r2")->setCursorPosition(0);
              typeKeys(u("7\t"));  // refused: the legend comes up
          })
        .type(u("\n"))  // the legend's OK
        .then([](QWidget* w) {
            auto* d = static_cast<KitDialog*>(w);
            EXPECT_TRUE(d->entry("r2")->hasFocus());
            d->entry("r2")->setCursorPosition(0);
            typeKeys(u("3"));
            QTest::mouseClick(d->control("save"), Qt::LeftButton);
        });
    runRightsDialog(nullptr, font);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(stored("OPR", "TRUSTEE").substr(0, 2), "03");
}

// Enter in the last entry presses the default button: the password dialog saves.
TEST_F(Keyboard, EnterInTheLastEntrySaves) {
    standOn("OPR");
    ModalScript script;
    script.type(u("111111\tqwerty\tqwerty\n")).press(u("ตกลง"));
    runPasswordDialog(nullptr, font);
    ASSERT_EQ(script.seen().size(), 2);  // the dialog, then the "changed" box
    EXPECT_TRUE(script.seen()[1].contains(u("การเปลี่ยนรหัสใหม่เรียบร้อย")));
    workAreas().closeAll();
    EXPECT_TRUE(USERCHK("OPR", "qwerty"));
}

}  // namespace
}  // namespace mp
