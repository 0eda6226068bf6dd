/*
 * Keeps the orders screen's state and drives it through the order functions in orders.cpp. open()
 * opens the production tables and runs display(). display() runs the line upkeep, recomputes the
 * marked flag and the texts, reloads the entry from WDATA, and then sets the buttons from the
 * state and the rights table. beginNew() and beginEdit() remember the shown WDATA record in m_ppos
 * and switch to an entry state where only save, cancel and zero are enabled. save() and cancel()
 * return to browsing. The process-wide names are bound once, in the constructor, through m_names.
 */
#include "batching/order_screen_model.h"

#include "batching/production_records.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"
#include "settings/rights.h"

namespace mp {
namespace {

// Callers here treat the table as possibly missing and check it, except save(), which reads it
// only after saveOrderHeader reported Saved.
xbase::Table* wdata() { return production::table("WDATA"); }

// Buttons also disabled by the rights level (display step 8).
struct RightsRow {
    Requirement need;  // disabled while the level does not meet this
    OrderButton button;
};
// Applied after applyButtons, so the level can only turn buttons off. Buttons absent from this
// table, such as First or Exit, ignore the level.
constexpr RightsRow kRights[] = {
    {rights::kMix, OrderButton::Mix},       {rights::kPrintDocket, OrderButton::Print},
    {rights::kNewOrder, OrderButton::New},  {rights::kEditOrder, OrderButton::Edit},
    {rights::kDeleteOrder, OrderButton::Delete},
};

}  // namespace

// A deleted record takes the red set whatever its STAT. Otherwise only STAT's first character
// counts, so "1" and "12" both pick the blue set. An empty STAT is read as a blank and gets the
// default set.
RowColours rowColours(const std::string& stat, bool deleted) {
    if (deleted) return {rgb(255, 0, 0), rgb(200, 200, 200), rgb(255, 0, 0), rgb(0, 0, 0)};
    const char first = stat.empty() ? ' ' : stat[0];
    if (first == '1' || first == '2') return {rgb(0, 0, 200), rgb(200, 200, 255), rgb(255, 255, 255), rgb(0, 0, 200)};
    return {rgb(0, 0, 0), rgb(220, 220, 220), rgb(255, 255, 255), rgb(0, 200, 0)};
}

OrderScreenModel::OrderScreenModel(int rightsLevel) : m_level(rightsLevel) { registerNames(); }

OrderScreenModel::~OrderScreenModel() = default;

void OrderScreenModel::registerNames() {
    m_names.bind("PTRUSLEVEL", m_level);
    m_names.bindEnum("PSTEP", m_step, OrderStep::Editing);
    m_names.bind("PPOS", m_ppos);
    m_names.bind("CNUMBER", m_entry.number);
    m_names.bind("CDATE", m_entry.date);
    m_names.bind("CTIME", m_entry.time);
    m_names.bind("CCOMPANY", m_entry.company);
    m_names.bind("CCOMNAME", m_companyName);
    m_names.bind("CREMARK1", m_entry.remark1);
    m_names.bind("CREMARK2", m_entry.remark2);
    m_names.bind("CREMARK3", m_entry.remark3);
    m_names.bind("CDETTOT", m_lineCount);
    m_names.bind("PSTATNAME", m_statusText);
    m_names.bind("PRECP", m_positionText);
}

// Browsing is set before the tables are opened, so a failed open still leaves the model in state
// 0; display runs only after a successful open.
bool OrderScreenModel::open() {
    m_step = OrderStep::Browsing;
    if (!openProductionTables()) return false;
    display();
    return true;
}

void OrderScreenModel::close() { closeProductionTables(); }

// The order matters: the upkeep leaves DETAIL on the order's first line before anything is read,
// and applyRights follows applyButtons so it can only remove what the state allowed.
void OrderScreenModel::display() {
    MP_CALL_LEVEL("PROCDISP");
    m_lineCount = upkeepOrderLines(&m_displayReported);
    xbase::Table* w = wdata();
    // With WDATA past its last record there is no order shown, and that case never counts as
    // marked.
    m_marked = w && !w->eof() && w->deleted();
    m_statusText = orderStatusText(m_marked, lineCount());
    m_positionText = orderPositionText();
    // loadEntry overwrites m_entry from WDATA, so values proposed for a new order must be set
    // after display (see beginNew).
    loadEntry();
    workAreas().select("WDATA");
    applyButtons();
    applyRights();
}

void OrderScreenModel::loadEntry() {
    m_entry = readOrderHeader();
    m_companyName = mp::companyName(m_entry.company);
}

void OrderScreenModel::companyLeft() {
    // The code is upper-cased in place, so both the name lookup and a later save use the same
    // code.
    m_entry.company = upper(m_entry.company);
    m_companyName = mp::companyName(m_entry.company);
}

void OrderScreenModel::applyButtons() {
    xbase::Table* w = wdata();
    const bool any = w && w->recordCount() > 0;
    // Example: a marked order keeps Delete (to restore it) but loses Edit, Mix and Print.
    const bool live = any && !m_marked && !w->eof();
    // Everything is cleared first, so buttons not listed here (Save, Cancel) end up off while
    // browsing.
    for (bool& b : m_buttons) b = false;
    for (OrderButton b : {OrderButton::First, OrderButton::Previous, OrderButton::Next, OrderButton::Last,
                          OrderButton::New, OrderButton::Search, OrderButton::Exit, OrderButton::AddLine,
                          OrderButton::DeleteLine, OrderButton::Zero})
        set(b, true);
    set(OrderButton::Delete, any);
    set(OrderButton::Edit, live);
    set(OrderButton::Mix, live);
    set(OrderButton::Print, live);
}

void OrderScreenModel::applyRights() {
    for (const RightsRow& r : kRights)
        if (!meets(m_level, r.need)) set(r.button, false);
}

// Entry states: only save, cancel and zero.
void OrderScreenModel::entryButtons() {
    for (bool& b : m_buttons) b = false;
    set(OrderButton::Save, true);
    set(OrderButton::Cancel, true);
    set(OrderButton::Zero, true);
}

// Number, date and time are open only when changing an existing order; for a new one they stay
// read-only because the number comes from the counter.
bool OrderScreenModel::enabled(OrderField f) const {
    switch (f) {
        case OrderField::Number:
        case OrderField::Date:
        case OrderField::Time: return m_step == OrderStep::Editing;
        default: return m_step != OrderStep::Browsing;
    }
}

void OrderScreenModel::move(int mode) {
    if (mode == 5) return;  // the search needs its text: search()
    moveOrder(mode);
    display();
}

bool OrderScreenModel::search(const std::string& text) {
    const bool found = searchOrders(text);
    display();
    return found;
}

// m_ppos keeps the shown record (0 without WDATA) for cancel(). Going past the end makes display
// show a blank order, and the proposed values are filled in only after it.
void OrderScreenModel::beginNew() {
    xbase::Table* w = wdata();
    workAreas().select("WDATA");
    m_ppos = w ? w->recNo() : 0;
    m_step = OrderStep::New;
    if (w) {
        w->goPastEnd();
    }
    display();
    m_entry.number = CONSEC("R", 0);
    m_entry.date = dayClock().today();
    m_entry.time = production::clockTime();
    // Called after display, whose applyButtons would otherwise replace the entry buttons.
    entryButtons();
}

bool OrderScreenModel::beginEdit() {
    xbase::Table* w = wdata();
    if (!w || w->eof()) return false;
    if (w->deleted()) {
        operatorUi().message(T("ข้อมูลนี้ถูกสั่งลบ"), "");
        return false;
    }
    // The record is remembered before display so cancel() can come back to it.
    m_ppos = w->recNo();
    m_step = OrderStep::Editing;
    display();
    entryButtons();
    return true;
}

// On any result but Saved, the state and the entry stay as they are, so the user can correct the
// entry and save again.
bool OrderScreenModel::save() {
    if (m_step == OrderStep::Browsing) return false;
    companyLeft();
    if (saveOrderHeader(m_step == OrderStep::New, m_entry) != SaveOrderResult::Saved) return false;
    // saveOrderHeader leaves WDATA on the saved record, so it becomes the record shown after
    // returning to browsing.
    m_ppos = wdata()->recNo();
    m_step = OrderStep::Browsing;
    display();
    return true;
}

void OrderScreenModel::cancel() {
    xbase::Table* w = wdata();
    workAreas().select("WDATA");
    if (w) {
        // m_ppos 0 means no record was shown before the entry began, so WDATA goes back past the
        // end.
        if (m_ppos > 0) {
            w->goTo(static_cast<uint32_t>(m_ppos));
        } else {
            w->goPastEnd();
        }
    }
    m_step = OrderStep::Browsing;
    display();
}

bool OrderScreenModel::deleteOrRestore() {
    // display runs whether or not the user confirmed; the result tells only whether a mark
    // changed.
    const bool changed = PDELETE();
    display();
    return changed;
}

}  // namespace mp
