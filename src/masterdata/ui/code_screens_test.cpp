// The code picker and the record editors driven as an operator drives them:
// keys typed into the entries, Tab and Enter, clicks on the buttons, and the
// message boxes answered.

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <functional>

#include "app/ui/main_window.h"
#include "app/ui/test_site_ui.h"
#include "app/users/users.h"
#include "masterdata/ui/code_picker_dialog.h"
#include "masterdata/ui/code_screens.h"
#include "platform/qtkit/browse.h"

// Texts of failed comparisons in UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace mp {
namespace {

using testing::typeInto;
using testing::u;
using testing::whenModal;

KitDialog* kit(QWidget* w) { return static_cast<KitDialog*>(w); }

void click(QWidget* dlg, const char* id) {
    QWidget* b = kit(dlg)->control(id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// "title|text" of a message box, then the answer given.
QString answer(QWidget* box, QMessageBox::StandardButton button) {
    auto* mb = qobject_cast<QMessageBox*>(box);
    if (!mb) return "not a message box: " + box->windowTitle();
    const QString seen = mb->windowTitle() + "|" + mb->text();
    mb->button(button)->click();
    return seen;
}

TableBrowse* listOf(QWidget* picker) { return picker->findChild<TableBrowse*>("list"); }

// The code on the highlighted row of a picker's list ("" for none).
QString highlighted(QWidget* picker) {
    TableBrowse* list = listOf(picker);
    const int row = list->highlightedRow();
    return row < 0 ? QString() : list->model()->index(row, 0).data().toString().trimmed();
}

QString countOf(QWidget* picker) { return picker->findChild<QLabel*>("count")->text(); }

// Types into an entry of a kit dialog and leaves it with Tab.
void typeAndTab(QWidget* dlg, const char* id, const char* text) {
    typeInto(dlg, id, text);
    QTest::keyClick(kit(dlg)->entry(id), Qt::Key_Tab);
}

// Presses Enter in whatever has the focus until the dialog closes: Enter
// moves from entry to entry, and in the last one presses the default button.
// A dialog still open after that is cancelled, so the test fails instead of
// waiting for it.
bool enterUntilClosed(QWidget* dlg) {
    for (int i = 0; i < 100 && dlg->isVisible(); ++i) {
        QWidget* at = dlg->focusWidget();
        QTest::keyClick(at ? at : dlg, Qt::Key_Return);
    }
    if (!dlg->isVisible()) return true;
    QTest::keyClick(dlg, Qt::Key_Escape);
    return false;
}

// Lets the events run until `w` is the focus of its window (true) or a
// second has passed.
bool focusComesTo(QWidget* w) {
    for (int i = 0; i < 100 && w->window()->focusWidget() != w; ++i) QTest::qWait(10);
    return w->window()->focusWidget() == w;
}

struct Table {
    int number;
    const char* alias;
    const char* title;  // UTF-8
};
const Table kTables[] = {
    {1, "COMPANY", "  ส่วนจัดการตารางรหัสบริษัท"},       {2, "RAWMAT", "  ส่วนจัดการตารางรหัสวัตถุดิบ"},
    {3, "FORMULA", "  ส่วนจัดการตารางรหัสสูตรผสม"},      {4, "USERLIST", "  ส่วนจัดการตารางรหัสผู้ใช้โปรแกรม"},
    {5, "REPLIST", "  ส่วนจัดการตารางรหัสรายงาน"},       {6, "UNIT", "  ส่วนจัดการตารางรหัสหน่วยนับ"},
};

class CodeScreens : public testing::UiSiteTest {
protected:
    void SetUp() override {
        UiSiteTest::SetUp();
        for (const char* code : {"BAG", "KG", "TON"}) addCode("UNIT", code, "unit");
        for (const char* code : {"CEMENT", "SAND", "STONE"}) addCode("RAWMAT", code, "material");
        for (const char* code : {"C1", "C2"}) addCode("COMPANY", code, "company");
        for (const char* code : {"F1", "F2"}) addCode("FORMULA", code, "formula");
        for (const char* code : {"R1", "R2"}) addCode("REPLIST", code, "report");
        ASSERT_TRUE(USERCHK("SUP", "123456"));
    }
    void addCode(const char* alias, const char* code, const char* name) {
        ASSERT_TRUE(openTable(*findTable(alias)));
        ASSERT_TRUE(appendRecord(alias, {{"CODE", Value(std::string(code))}, {"NAME", Value(std::string(name))}}));
        workAreas().close(alias);
    }
    // The stored records of a code table: "CODE=NAME", a "*" before marked ones.
    QStringList records(const char* alias) {
        EXPECT_TRUE(openTable(*findTable(alias)));
        QStringList out;
        xbase::Table* t = workAreas().table(alias);
        for (t->goTop(); !t->eof(); t->skip())
            out << QString::fromStdString((t->deleted() ? "*" : "") + t->value("CODE").text() + "=" +
                                          t->value("NAME").text())
                       .remove(' ');
        workAreas().close(alias);
        return out;
    }
};

// Add, edit (Enter on the list), mark and restore in each table, in
// management mode, as the supervisor.
TEST_F(CodeScreens, AddEditMarkAndRestoreInEveryTable) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.alias);
        const int before = records(t.alias).size();
        QStringList seen;
        whenModal([&](QWidget* picker) {
            seen << picker->windowTitle() << countOf(picker);
            whenModal([&](QWidget* editor) {
                typeAndTab(editor, "CODE", "new1");
                typeInto(editor, "NAME", "Fresh");
                seen << (enterUntilClosed(editor) ? "saved by Enter" : "still open");
            });
            click(picker, "add");
            seen << highlighted(picker) << countOf(picker);
            whenModal([&](QWidget* editor) {
                typeAndTab(editor, "NAME", "Renamed");
                QTest::keyClick(kit(editor)->control("save"), Qt::Key_Return);  // Enter on the save button
            });
            listOf(picker)->setFocus();
            QTest::keyClick(listOf(picker), Qt::Key_Return);  // Select in management mode: the editor
            whenModal([&](QWidget* box) { seen << answer(box, QMessageBox::Yes); });
            click(picker, "delete");
            whenModal([&](QWidget* box) { seen << answer(box, QMessageBox::Yes); });
            click(picker, "delete");
            whenModal([&](QWidget* box) { answer(box, QMessageBox::Yes); });
            click(picker, "delete");  // marked again, to be seen in the table
            seen << highlighted(picker);
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        manageCodes(nullptr, font, t.number);
        EXPECT_EQ(seen, (QStringList{u(t.title), QString("Record = %1").arg(before), "saved by Enter", "NEW1",
                                     QString("Record = %1").arg(before + 1),
                                     u("กรุณายืนยันการทำงาน|สั่งทำเครื่องหมายลบ"),
                                     u("กรุณายืนยันการทำงาน|ยกเลิกเครื่องหมายลบ"), "NEW1"}));
        EXPECT_TRUE(records(t.alias).contains("*NEW1=Renamed"));
        EXPECT_EQ(records(t.alias).size(), before + 1);
        EXPECT_EQ(workAreas().table(t.alias), nullptr);  // management mode closes every table
    }
}

// A code another record has, marked or not, is refused when the code entry
// is left; the focus stays there and nothing is added.
TEST_F(CodeScreens, DuplicateCodeIsRefusedOnLeavingTheEntry) {
    QStringList seen;
    whenModal([&](QWidget* picker) {
        whenModal([&](QWidget* editor) {
            whenModal([&](QWidget* box) { seen << answer(box, QMessageBox::Ok); });
            typeAndTab(editor, "CODE", "kg");
            seen << (focusComesTo(kit(editor)->entry("CODE")) ? "stays" : "left");
            typeInto(editor, "CODE", "LB");  // mended: accepted, and the empty name takes no part before
            QTest::keyClick(kit(editor)->entry("CODE"), Qt::Key_Tab);
            seen << (focusComesTo(kit(editor)->entry("NAME")) ? "name" : "elsewhere");
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        click(picker, "add");
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    manageCodes(nullptr, font, 6);
    EXPECT_EQ(seen, (QStringList{u("คำเตือน|รหัสนี้มีในตารางข้อมูลแล้ว !"), "stays", "name"}));
    EXPECT_EQ(records("UNIT"), (QStringList{"BAG=unit", "KG=unit", "TON=unit"}));
}

// Cancelling a new record leaves the table, the highlight and the count as
// they were.
TEST_F(CodeScreens, CancellingANewRecordLeavesEverythingAsItWas) {
    QStringList seen;
    whenModal([&](QWidget* picker) {
        typeInto(picker, "code", "K");
        QTest::keyClick(kit(picker)->entry("code"), Qt::Key_Tab);  // the code filter
        seen << highlighted(picker) << countOf(picker);
        whenModal([&](QWidget* editor) {
            typeAndTab(editor, "CODE", "ZZZ");
            click(editor, "cancel");
        });
        click(picker, "add");
        seen << highlighted(picker) << countOf(picker)
             << QString::fromStdString(workAreas().table("UNIT")->value("CODE").text()).trimmed();
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    manageCodes(nullptr, font, 6);
    EXPECT_EQ(seen, (QStringList{"KG", "Record = 3", "KG", "Record = 3", "KG"}));
    EXPECT_EQ(records("UNIT"), (QStringList{"BAG=unit", "KG=unit", "TON=unit"}));
}

// The user editor: password and rights buttons only for an existing user
// edited by a user with level 6 of the user codes; the rights button edits
// that user's rights.
TEST_F(CodeScreens, UserEditorButtonsByLevel) {
    addUser("ED6", "Editor", "444444", "111116");
    addUser("ED5", "Viewer", "555555", "111115");
    struct Case {
        const char *code, *password;
        bool isNew;
        bool fourButtons;
    };
    const Case cases[] = {{"ED6", "444444", false, true}, {"ED6", "444444", true, false},
                          {"ED5", "555555", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.isNew ? " new" : " edit"));
        ASSERT_TRUE(USERCHK(c.code, c.password));
        QStringList seen;
        whenModal([&](QWidget* picker) {
            typeInto(picker, "code", "OPR");
            whenModal([&](QWidget* editor) {
                seen << editor->windowTitle();
                const bool four = kit(editor)->control("password") && kit(editor)->control("rights");
                seen << (four ? "four" : "two");
                if (four) {
                    whenModal([&](QWidget* rights) {
                        seen << rights->windowTitle();
                        typeInto(rights, "r5", "4");
                        for (QAbstractButton* b : rights->findChildren<QAbstractButton*>())
                            if (b->toolTip() == u("บันทึกข้อมูลนี้")) b->click();
                    });
                    click(editor, "rights");
                }
                click(editor, "cancel");
            });
            if (c.isNew)
                click(picker, "add");
            else
                QTest::keyClick(kit(picker)->entry("code"), Qt::Key_Return);  // filter, then Select: edit OPR
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        manageCodes(nullptr, font, 4);
        QStringList expected{u(c.isNew ? "  เพิ่มข้อมูลรหัสพนักงานใหม่" : "  แก้ไขข้อมูลรหัสพนักงานใหม่")};
        expected << (c.fourButtons ? "four" : "two");
        if (c.fourButtons) expected << "  OPR : Operator";
        EXPECT_EQ(seen, expected);
    }
    EXPECT_EQ(stored("OPR", "TRUSTEE").substr(0, 5), "00004");
}

// The formula editor from the formula picker: the total of three amounts,
// a material chosen through its own picker (editing off there), saved.
TEST_F(CodeScreens, FormulaEditorTotalAndMaterialPicker) {
    QStringList seen;
    whenModal([&](QWidget* formulas) {
        whenModal([&](QWidget* editor) {
            seen << editor->windowTitle();
            typeAndTab(editor, "CODE", "MIX9");
            typeAndTab(editor, "NAME", "Nine");
            typeAndTab(editor, "QTY1", "1200");
            typeAndTab(editor, "QTY2", "800");
            typeAndTab(editor, "QTY3", "500");
            seen << static_cast<QLabel*>(kit(editor)->control("total"))->text();
            whenModal([&](QWidget* materials) {
                seen << materials->windowTitle() << kit(materials)->value("code").c_str();
                seen << (kit(materials)->control("add")->isEnabled() || kit(materials)->control("edit")->isEnabled() ||
                                 kit(materials)->control("delete")->isEnabled()
                             ? "editing"
                             : "choosing only");
                typeInto(materials, "free", "STONE");
                click(materials, "search");
                QTest::keyClick(listOf(materials), Qt::Key_Return);  // Select: taken
            });
            typeAndTab(editor, "AGG1", "s");
            seen << QString::fromStdString(kit(editor)->value("AGG1")).trimmed();
            click(editor, "save");
        });
        click(formulas, "add");
        seen << highlighted(formulas);
        QTest::keyClick(formulas, Qt::Key_Escape);
    });
    manageCodes(nullptr, font, 3);
    EXPECT_EQ(seen, (QStringList{u("  เพิ่มข้อมูลรหัสสูตรผสม"), u("รวม = 2500.00"), u("  ส่วนจัดการตารางรหัสวัตถุดิบ"),
                                 "S                   ", "choosing only", "STONE", "MIX9"}));
    ASSERT_TRUE(openTable(*findTable("FORMULA")));
    xbase::Table* f = workAreas().table("FORMULA");
    ASSERT_TRUE(f->seek("MIX9"));
    EXPECT_EQ(f->value("AGG1").text().substr(0, 5), "STONE");
    EXPECT_EQ(f->value("QTY1").number() + f->value("QTY2").number() + f->value("QTY3").number(), 2500);
}

// Pick mode behind an entry field: an exact code is taken without a dialog,
// a prefix opens the picker on its first match, leaving it keeps the text.
TEST_F(CodeScreens, PickModeBehindAnEntryField) {
    ASSERT_TRUE(openTable(*findTable("WDATA")));
    using Keys = std::function<void(QWidget* picker)>;
    struct Case {
        const char* typed;
        Keys keys;  // what the operator does in the picker; none: no picker expected
        bool taken;
        const char* field;  // trimmed
        const char* unitAfter;
    };
    auto inCode = [](Qt::Key key) {
        return [key](QWidget* picker) { QTest::keyClick(kit(picker)->entry("code"), key); };
    };
    const Case cases[] = {
        {"kg", {}, true, "KG", "KG"},
        {"t", inCode(Qt::Key_Return), true, "TON", "TON"},  // the prefix in the code entry; Enter takes it
        {"b", inCode(Qt::Key_Escape), false, "b", ""},      // left without a choice: the text as typed, no record
        {"x",
         [](QWidget* picker) {  // no match: opens on the first record; Down, Enter
             listOf(picker)->setFocus();
             QTest::keyClick(listOf(picker), Qt::Key_Down);
             QTest::keyClick(listOf(picker), Qt::Key_Return);
         },
         true, "KG", "KG"},
        {"k",
         [](QWidget* picker) {  // a code nothing begins with, Enter: said so, nothing taken, the picker stays
             whenModal([](QWidget* box) { answer(box, QMessageBox::Ok); });
             typeInto(picker, "code", "Q");
             QTest::keyClick(kit(picker)->entry("code"), Qt::Key_Return);
             if (picker->isVisible()) QTest::keyClick(picker, Qt::Key_Escape);
         },
         false, "k", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PictureEdit field(std::string(10, ' '), "");
        field.setValue(c.typed);
        bool opened = false;
        if (c.keys) {
            whenModal([&](QWidget* picker) {
                opened = true;
                c.keys(picker);
            });
        }
        workAreas().select("WDATA");
        EXPECT_EQ(POPCODE(nullptr, font, 6, &field, "WDATA"), c.taken);
        EXPECT_EQ(opened, static_cast<bool>(c.keys));
        EXPECT_EQ(QString::fromStdString(field.value()).trimmed(), c.field);
        EXPECT_EQ(field.value().size(), 10u);
        xbase::Table* units = workAreas().table("UNIT");
        EXPECT_EQ(units->eof() ? QString() : QString::fromStdString(units->value("CODE").text()).trimmed(), c.unitAfter);
        EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
    }
}

// After Add the new record stands on the row of its place in code order, or
// on the last row shown when more records come before it.
TEST_F(CodeScreens, NewRecordStandsOnItsRowInCodeOrder) {
    for (int i = 0; i < 40; ++i) addCode("REPLIST", QString("U%1").arg(i, 2, 10, QChar('0')).toStdString().c_str(), "r");
    struct Case {
        const char* code;
        int place;  // records before it in code order
    };
    const Case cases[] = {{"R15", 1}, {"U385", 41}};  // R1, R15, R2, U00... ; ...U38, U385, U39
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int row = -1, visible = 0;
        QString at;
        whenModal([&](QWidget* picker) {
            whenModal([&](QWidget* editor) {
                typeAndTab(editor, "CODE", c.code);
                typeInto(editor, "NAME", "new");
                enterUntilClosed(editor);
            });
            click(picker, "add");
            row = listOf(picker)->highlightedRow();
            visible = listOf(picker)->visibleRows();
            at = highlighted(picker);
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        manageCodes(nullptr, font, 5);
        EXPECT_EQ(at, c.code);
        ASSERT_GT(visible, 2);
        EXPECT_EQ(row, std::min(c.place, visible - 1));
    }
}

// The six code-table entries of the main menu open the picker after their
// guards.
TEST_F(CodeScreens, MainMenuEntriesOpenThePicker) {
    MainWindow window(font);
    registerCodeScreens(window);
    const std::vector<ShellEntry>& entries = menuEntries()[3].children;
    QStringList titles;
    for (const ShellEntry& e : entries) {
        if (std::string(e.caption) == "-") continue;
        whenModal([&](QWidget* picker) {
            titles << picker->windowTitle();
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        window.activate(e);
    }
    EXPECT_EQ(titles, (QStringList{u(kTables[0].title), u(kTables[1].title), u(kTables[2].title), u(kTables[5].title),
                                   u(kTables[3].title), u(kTables[4].title)}));
    ASSERT_TRUE(USERCHK("OPR", "111111"));  // level 0 everywhere: the guard refuses
    QString refusal;
    whenModal([&](QWidget* box) { refusal = answer(box, QMessageBox::Ok); });
    window.activate(entries[0]);
    EXPECT_EQ(refusal, u("  ส่วนการกำหนดอำนาจ|คุณไม่มีอำนาจที่จะใช้คำสั่งนี้"));
}

}  // namespace
}  // namespace mp

