/*
 * Runs a modal picker over the WDATA orders, listing number, date, time, company code and company
 * name, with a search entry and four picture buttons. The list model reads each column from the
 * record WDATA currently stands on, and the row colours are taken from that same record. Every
 * button and key path that moves the table calls followCursor afterwards so the list shows the new
 * record. All ways out go through accept(), so whichever order is current when the dialog closes
 * is the result. runOrderSearch selects WDATA around the dialog.
 */
#include "batching/ui/order_search.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "batching/orders.h"
#include "batching/production_records.h"
#include "batching/ui/lists.h"
#include "data/table_access.h"
#include "platform/runtime/text.h"
#include "platform/qtkit/browse.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

// Marked orders in red, highlighted or not; the highlight on green.
RowColours searchColours() {
    // A missing table or a position past the end gives black text rather than reading the deletion
    // mark.
    const xbase::Table* w = production::table("WDATA");
    const Colour text = w && !w->eof() && w->deleted() ? rgb(255, 0, 0) : rgb(0, 0, 0);
    // Returned in the order text, background, highlighted text, highlighted background.
    return {text, rgb(255, 255, 255), text, rgb(0, 255, 0)};
}

}  // namespace

OrderSearchDialog::OrderSearchDialog(QWidget* parent, const QFont& font)
    : KitDialog(parent, T("  กรุณาเลือกข้อมูลที่ท่านต้องการ"), 1000, 600, font) {
    m_model = new AlignedBrowseModel(workAreas(), "WDATA", this);  // all left-aligned
    // The captured alias and field name point at string literals, so they outlive the model's
    // columns.
    auto field = [](const char* alias, const char* name) {
        return [alias, name] { return Value(production::trimmedText(production::table(alias), name)); };
    };
    m_model->addColumn({T("       เลขที่"), field("WDATA", "NUMBER"), 150});
    m_model->addColumn({T("      วันที่"), [] { return Value(production::date(production::table("WDATA"), "DATE").toText()); }, 150});
    m_model->addColumn({T("  เวลา"), field("WDATA", "TIME"), 150});
    m_model->addColumn({T(" รหัสบริษัท"), field("WDATA", "COMPANY"), 150});
    m_model->addColumn({T("    ชื่อบริษัท"), [] { return Value(trim(companyName(production::text(production::table("WDATA"), "COMPANY")))); }, 300});
    m_model->setRowColours(searchColours);
    // The list is shown at 5,5 with a size of 490 by 260.
    m_list = productionList(this, m_model, font, 5, 5, 490, 260);
    m_list->setDoubleClick([this] { accept(); });
    // Mouse presses land on the viewport, not the view itself, so the right-click filter must
    // watch the viewport.
    m_list->viewport()->installEventFilter(this);

    ControlSpec text;
    text.row = 275;
    text.col = 45;
    text.width = 190;
    text.kind = ControlKind::Entry;
    // The entry starts as 40 blanks; searchNext trims them before searching.
    text.text = std::string(40, ' ');
    text.id = "search";
    std::vector<ControlSpec> controls = {text};
    struct Image {
        int col;
        const char* file;
        const char* tip;
        std::function<void()> action;
    };
    const Image images[] = {
        {250, "PopSeek.bmp", "เริ่มค้นหาข้อมูล", [this] { searchNext(); }},
        {300, "PopOk.bmp", "เลือกข้อมูลนี้", [this] { accept(); }},
        {350, "PopTop.bmp", "ไปตำแหน่งบนสุด", [this] { first(); }},
        {400, "PopBut.bmp", "ไปตำแหน่งล่างสุด", [this] { last(); }},
    };
    // Every picture button sits on the entry's row, 40 wide and 18 high, at the column given in
    // its table entry.
    for (const Image& i : images) {
        ControlSpec c;
        c.row = 275;
        c.col = i.col;
        c.width = 40;
        c.height = 18;
        c.kind = ControlKind::PictureButton;
        c.text = i.file;
        c.tooltip = T(i.tip);
        c.action = i.action;
        controls.push_back(c);
    }
    addControls(controls);
    searchText()->installEventFilter(this);
    m_list->installEventFilter(this);
    // Refreshed before focusing so the list opens on WDATA's current order.
    m_list->refresh();
    m_list->setFocus();
}

PictureEdit* OrderSearchDialog::searchText() const { return entry("search"); }

void OrderSearchDialog::searchNext() {
    // Trimming keeps the entry's padding blanks out of the search text.
    searchOrders(trim(searchText()->value()));
    m_list->followCursor();
}

void OrderSearchDialog::first() {
    // followCursor after the move makes the highlight follow the new WDATA position.
    moveOrder(4);
    m_list->followCursor();
}

void OrderSearchDialog::last() {
    moveOrder(3);
    m_list->followCursor();
}

// Enter closes the dialog wherever the focus is.
void OrderSearchDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return accept();
    KitDialog::keyPressEvent(e);
}

// Enter in the search text or the list closes the dialog too; a right
// click on the list closes it on the clicked order.
bool OrderSearchDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // Consuming the key stops the entry or list from also handling Enter.
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        const QModelIndex at = m_list->indexAt(static_cast<QMouseEvent*>(e)->pos());
        // Selecting the clicked row first makes it the chosen order; a click below the rows
        // accepts on the current one.
        if (at.isValid()) m_list->selectRow(at.row());
        accept();
        return true;
    }
    return KitDialog::eventFilter(watched, e);
}

void runOrderSearch(QWidget* parent, const QFont& font) {
    // Selected before and after, so both the dialog and its caller find WDATA as the current work
    // area.
    workAreas().select("WDATA");
    OrderSearchDialog dialog(parent, font);
    dialog.exec();
    workAreas().select("WDATA");
}

}  // namespace mp
