/*
 * Shows one open table of the work areas as a list that reads only a window of rows, not the whole
 * table. TableBrowseModel keeps that window: each reading goes through a Reading guard that
 * selects the table in the browse's order and key range, then puts the cursor, order, scope and
 * work area back. TableBrowse sizes the window from its height and turns keys, wheel turns and its
 * own scroll bar into model moves. It keeps the highlighted row and the table's cursor following
 * each other, and reads the rows again on a timer and on focus. KeyScale turns the first and last
 * keys into numbers so a key index can be mapped to a scroll bar position and back.
 */
#include "platform/qtkit/browse.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/qtkit/colour.h"
#include "platform/qtkit/text.h"
#include "platform/xbase/work_areas.h"

namespace mp {
namespace {

// An unset colour gives an invalid QVariant, so the view falls back to its palette for that role.
QVariant colourRole(Colour c) { return c.isSet() ? QVariant(toQColor(c)) : QVariant(); }

constexpr int kScrollSteps = 1000;    // the scroll bar's range
constexpr int kRefreshMs = 2000;      // the rows read again this often
// Seven places keep the largest number below 256^7, about 7.2e16, which a double holds almost
// exactly.
constexpr size_t kKeyPlaces = 7;      // leading key bytes taken as a number for positions

// The leading bytes of the keys as numbers, for the scroll bar's estimates.
// A place that holds a digit in both the first and the last key counts in
// tens (the plant's keys are mostly dates, times and running numbers), any
// other place in 256ths of a byte.
class KeyScale {
public:
    // Example: first "0100ABC" and last "0900XYZ" mark places 0 to 3 as decimal and places 4 to 6
    // as bytes.
    KeyScale(const std::string& first, const std::string& last) {
        for (size_t i = 0; i < kKeyPlaces; ++i) m_decimal[i] = isDigitAt(first, i) && isDigitAt(last, i);
    }
    double number(const std::string& key) const {
        double v = 0;
        for (size_t i = 0; i < kKeyPlaces; ++i) {
            // Keys shorter than seven bytes count as zeros past their end, so "12" sorts as "12"
            // followed by NULs.
            const int c = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
            // A non-digit byte in a decimal place is clamped to 0 or 9 so the place never carries
            // more than one decimal digit. Example, all places decimal: "0001500" gives 1500.
            v = m_decimal[i] ? v * 10 + std::clamp(c - '0', 0, 9) : v * 256 + c;
        }
        return v;
    }
    // Inverse of number(): it peels places off from the last one, each by its own radix. Example,
    // all places decimal: 1500.7 gives digits 0,0,0,1,5,0,0, that is "0001500". Byte places get
    // the raw byte, which may be NUL.
    std::string key(double v) const {
        std::string out(kKeyPlaces, '\0');
        for (size_t i = kKeyPlaces; i-- > 0;) {
            const int radix = m_decimal[i] ? 10 : 256;
            const int digit = static_cast<int>(std::fmod(v, radix));
            out[i] = static_cast<char>(m_decimal[i] ? '0' + digit : digit);
            v = std::floor(v / radix);
        }
        return out;
    }

private:
    static bool isDigitAt(const std::string& k, size_t i) { return i < k.size() && k[i] >= '0' && k[i] <= '9'; }
    // Set once in the constructor and read by both conversions, so a key and its number agree only
    // within one KeyScale.
    bool m_decimal[kKeyPlaces] = {};
};

// The highlighted row in the row's own highlight colours.
class RowColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The palette is set for both the Active and Inactive groups, so a highlighted row keeps its
    // own colours after the view loses focus.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QVariant fg = index.data(TableBrowseModel::HighlightForegroundRole);
        QVariant bg = index.data(TableBrowseModel::HighlightBackgroundRole);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            if (fg.isValid()) option->palette.setColor(g, QPalette::HighlightedText, fg.value<QColor>());
            if (bg.isValid()) option->palette.setColor(g, QPalette::Highlight, bg.value<QColor>());
        }
    }
};

}  // namespace

// Where the table stood before the rows were read: the cursor, the order, the
// scope and the selected work area, put back when the reading is done. While
// it lives, the browsed table is selected in the browse's order and key range.
class TableBrowseModel::Reading {
public:
    // Everything is captured before the table is switched. A cursor at end of file is saved as
    // record 0.
    Reading(xbase::WorkAreas& areas, xbase::Table& t, const TableBrowseModel& m)
        : m_areas(areas), m_table(t), m_area(areas.selected()), m_order(t.order()),
          m_recNo(t.eof() ? 0 : t.recNo()), m_scopeTop(t.scopeTop()), m_scopeBottom(t.scopeBottom()) {
        areas.select(m.m_alias);
        if (m.m_order >= 0) t.setOrder(m.m_order);
        // A scope needs keys, so record order (order 0) clears it instead of setting the browse's
        // range.
        if (t.order() > 0) t.setScope(m.m_top, m.m_bottom);
        else t.clearScope();
    }
    // The scope and order come back before the goTo, so the cursor is restored under the table's
    // own order and range.
    ~Reading() {
        m_table.setScope(m_scopeTop, m_scopeBottom);
        m_table.setOrder(m_order);
        m_table.goTo(m_recNo);  // 0: back at the end of the table
        m_areas.select(m_area);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    xbase::WorkAreas& m_areas;
    xbase::Table& m_table;
    int m_area;
    int m_order;
    uint32_t m_recNo;
    std::string m_scopeTop, m_scopeBottom;
};

// ---- TableBrowseModel ----

TableBrowseModel::TableBrowseModel(xbase::WorkAreas& areas, std::string alias, QObject* parent)
    : QAbstractTableModel(parent), m_areas(areas), m_alias(std::move(alias)) {}

// Columns are only ever added. A change here shows at the next reading of the rows, not at once.
void TableBrowseModel::addColumn(BrowseColumn column) { m_columns.push_back(std::move(column)); }
void TableBrowseModel::setRowColours(std::function<RowColours()> colours) { m_colours = std::move(colours); }
void TableBrowseModel::setOrder(int index) { m_order = index; }
// A window of zero or fewer rows is raised to one.
void TableBrowseModel::setWindowRows(int rows) { m_windowRows = std::max(1, rows); }

void TableBrowseModel::setKeyRange(std::string top, std::string bottom) {
    m_top = std::move(top);
    m_bottom = std::move(bottom);
}

xbase::Table* TableBrowseModel::table() const { return m_areas.table(m_alias); }

// Reading from the front row's record keeps the window where it stood. readWindow falls back to
// the top when that record is gone or out of range.
void TableBrowseModel::reload() {
    if (m_rows.empty()) readWindow(Start::Top, 0, 0);
    else readWindow(Start::Record, m_rows.front().recNo, 0);
}

bool TableBrowseModel::showRecord(uint32_t recNo, int row) {
    readWindow(Start::Record, recNo, row);
    // The result checks whether the record made it into the rows, not whether the goTo worked.
    return rowOf(recNo) >= 0;
}

void TableBrowseModel::showTop() { readWindow(Start::Top, 0, 0); }
void TableBrowseModel::showBottom() { readWindow(Start::Bottom, 0, 0); }

void TableBrowseModel::scroll(long rows) {
    if (m_rows.empty() || rows == 0) return reload();
    // A short window that already ends with the range's last record cannot move further down.
    if (rows > 0 && m_atBottom && static_cast<int>(m_rows.size()) < m_windowRows) return;  // the end is in view
    // A negative back steps forward, so scroll(5) reads from five records past the current first
    // row.
    readWindow(Start::Record, m_rows.front().recNo, -rows);
    // Past the end: the last record stands in the last full row.
    if (!m_atTop && static_cast<int>(m_rows.size()) < m_windowRows - 1) showBottom();
}

void TableBrowseModel::showAt(double fraction) {
    if (fraction <= 0) return showTop();
    if (fraction >= 1) return showBottom();
    uint32_t recNo = recordAt(fraction);
    // recordAt returns 0 when the seek ran past the last key or the table is gone, so that case
    // shows the bottom.
    if (recNo == 0) return showBottom();
    readWindow(Start::Record, recNo, 0);
    if (!m_atTop && static_cast<int>(m_rows.size()) < m_windowRows - 1) showBottom();
}

// The record about `fraction` of the way through: by record number in
// record order, by interpolating the leading bytes of the first and last
// keys in an index (plant keys are dates, codes and running numbers, spread
// evenly enough for a scroll bar).
uint32_t TableBrowseModel::recordAt(double fraction) {
    // Returns 0 when no record can be found, and showAt takes that as a request for the bottom.
    xbase::Table* t = table();
    if (!t) return 0;
    Reading reading(m_areas, *t, *this);
    if (t->order() == 0) {
        uint32_t count = t->recordCount();
        // Example: 1000 records at 0.25 gives record 250. At 0.0001 the product truncates to 0 and
        // is clamped to record 1.
        return count == 0 ? 0 : std::clamp<uint32_t>(static_cast<uint32_t>(fraction * count), 1, count);
    }
    if (!t->goTop()) return 0;
    const std::string firstKey = t->keyOf(t->order());
    if (!t->goBottom()) return 0;
    const KeyScale scale(firstKey, t->keyOf(t->order()));
    const double first = scale.number(firstKey), last = scale.number(t->keyOf(t->order()));
    // The interpolated number is floored back into a key and sought in the index. The Reading
    // guard puts the cursor back when this returns.
    t->seek(scale.key(std::floor(first + (last - first) * fraction)), true);
    return t->eof() ? 0 : t->recNo();
}

// The reverse of recordAt, used to set the scroll bar from the window's first row.
double TableBrowseModel::position() {
    if (m_rows.empty() || m_atTop) return 0;
    if (m_atBottom) return 1;
    xbase::Table* t = table();
    if (!t) return 0;
    Reading reading(m_areas, *t, *this);
    if (t->order() == 0) {
        uint32_t count = t->recordCount();
        return count == 0 ? 0 : static_cast<double>(m_rows.front().recNo) / count;
    }
    if (!t->goTop()) return 0;
    const std::string firstKey = t->keyOf(t->order());
    if (!t->goBottom()) return 0;
    const KeyScale scale(firstKey, t->keyOf(t->order()));
    const double first = scale.number(firstKey), last = scale.number(t->keyOf(t->order()));
    // Equal first and last keys would divide by zero, so the position is 0.
    if (last <= first) return 0;
    // The front row's key was saved when it was read, so this needs no seek. Clamping covers keys
    // that are now past the range's ends.
    return std::clamp((scale.number(m_rows.front().key) - first) / (last - first), 0.0, 1.0);
}

void TableBrowseModel::readWindow(Start start, uint32_t recNo, long back) {
    std::vector<Row> rows;
    bool atTop = true, atBottom = true;
    if (xbase::Table* t = table()) {
        Reading reading(m_areas, *t, *this);
        bool on = false;
        // A record reached by number must also pass inRange, since goTo ignores the scope.
        if (start == Start::Record) on = t->goTo(recNo) && inRange(*t);
        // back = windowRows - 2 puts the last record in the last full row. Example: 21 rows gives
        // back 19, so the last record stands in row 19 and row 20 stays empty.
        if (!on && start == Start::Bottom) on = t->goBottom(), back = m_windowRows - 2;
        // Any failed record start, and the Top start, read from the range's first record.
        if (!on && start != Start::Bottom) on = t->goTop(), back = 0;
        if (on && !t->eof() && back != 0) t->skip(-back);
        // A forward skip that ran off the end starts again from the bottom, as showBottom does.
        if (t->eof() && back < 0) on = t->goBottom(), back = m_windowRows - 2, t->skip(-back);
        if (on && !t->eof()) {
            // Is there a record before the first row? One step back and forth tells.
            const uint32_t first = t->recNo();
            // atTop is true at begin-of-file, or when the step back did not leave the record. The
            // step back is only undone when it moved.
            t->skip(-1);
            atTop = t->bof() || t->recNo() == first;
            if (!atTop) t->skip(1);
            rows = readForward(*t, atBottom);
        }
    }
    // The whole window is swapped inside one model reset, so views never see old and new rows
    // mixed. With no table the rows are empty and both ends are flagged.
    beginResetModel();
    m_rows = std::move(rows);
    m_atTop = atTop;
    m_atBottom = atBottom;
    endResetModel();
}

// Reads from the current cursor forward. atBottom is set when a skip fails or reaches end of file,
// so a window that exactly fills without reaching the end leaves it false.
std::vector<TableBrowseModel::Row> TableBrowseModel::readForward(xbase::Table& t, bool& atBottom) const {
    std::vector<Row> rows;
    atBottom = false;
    while (static_cast<int>(rows.size()) < m_windowRows) {
        rows.push_back(readRow(t));
        if (!t.skip(1) || t.eof()) {
            atBottom = true;
            break;
        }
    }
    return rows;
}

// A record reached by number stands in the range when its key does.
bool TableBrowseModel::inRange(xbase::Table& t) const {
    if (t.order() == 0) return true;
    const std::string key = t.keyOf(t.order());
    // Only the key's leading bytes, as many as the bound has, are compared. Example, top "AB":
    // "AA9" is out and "ABZ" is in, since "AB" equals "AB".
    if (!m_top.empty() && key.compare(0, m_top.size(), m_top) < 0) return false;
    return m_bottom.empty() || key.compare(0, m_bottom.size(), m_bottom) <= 0;
}

TableBrowseModel::Row TableBrowseModel::readRow(xbase::Table& t) const {
    Row row;
    row.recNo = t.recNo();
    // Keys are saved only under an index, for position(); record-order rows keep an empty key.
    if (t.order() > 0) row.key = t.keyOf(t.order());
    for (const BrowseColumn& c : m_columns) {
        // A column without a value function shows an empty text.
        Value v = c.value ? c.value() : Value("");
        // Text values keep their raw text and others use their display form. The number flag later
        // picks the default alignment.
        row.cells.push_back(Cell{qs(v.isText() ? v.text() : v.toDisplay()), v.isNumber()});
    }
    // Without a colour function the row keeps default RowColours.
    if (m_colours) row.colours = m_colours();
    return row;
}

int TableBrowseModel::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[column].width : 0;
}

uint32_t TableBrowseModel::recNoAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].recNo : 0;
}

int TableBrowseModel::rowOf(uint32_t recNo) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].recNo == recNo) return static_cast<int>(i);
    return -1;
}

bool TableBrowseModel::positionAt(int row) {
    xbase::Table* t = table();
    uint32_t recNo = recNoAt(row);
    if (!t || recNo == 0) return false;
    return t->goTo(recNo);
}

int TableBrowseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableBrowseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TableBrowseModel::data(const QModelIndex& index, int role) const {
    // Indexes outside the current rows give no data, since a reset can shrink the rows while a
    // view still holds an older index.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Row& row = m_rows[index.row()];
    const Cell& cell = row.cells[index.column()];
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_columns[index.column()].alignment;
        // The column's own horizontal alignment wins. Without one, numbers go right and texts
        // left, and every cell is centred vertically.
        if (!(a & Qt::AlignHorizontal_Mask)) a |= cell.number ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole: return colourRole(row.colours.text);
    case Qt::BackgroundRole: return colourRole(row.colours.background);
    case HighlightForegroundRole: return colourRole(row.colours.highlightedText);
    case HighlightBackgroundRole: return colourRole(row.colours.highlightedBackground);
    case RecNoRole: return row.recNo;
    default: return {};
    }
}

QVariant TableBrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section >= columnCount()) return {};
    // Header alignment is given only when the column chose one, so other headers keep the style's
    // default.
    if (role == Qt::TextAlignmentRole && (m_columns[section].alignment & Qt::AlignHorizontal_Mask))
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    return qs(m_columns[section].title);
}

// ---- TableBrowse ----

TableBrowse::TableBrowse(TableBrowseModel* model, QWidget* parent) : QTableView(parent), m_model(model) {
    setModel(model);
    // The delegate is what applies the row's own highlight colours.
    setItemDelegate(new RowColourDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // The window is the rows shown: the view never scrolls itself; its own
    // scroll bar stands for the whole range.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // 1000 steps span the whole range, and one page is a tenth of it.
    m_scroll->setRange(0, kScrollSteps);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(kScrollSteps / 10);
    connect(m_scroll, &QScrollBar::actionTriggered, this, &TableBrowse::onScrollAction);
    // A drag is only applied on release: the model jumps to the slider's fraction, and the
    // highlighted record keeps its highlight if it is still among the rows, otherwise row 0 is
    // highlighted.
    connect(m_scroll, &QScrollBar::sliderReleased, this, [this] {
        const uint32_t rec = highlightedRecord();
        m_model->showAt(static_cast<double>(m_scroll->sliderPosition()) / kScrollSteps);
        moveHighlight(rec && m_model->rowOf(rec) >= 0 ? m_model->rowOf(rec) : 0);
    });
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Hidden browses skip the timed reading.
        if (isVisible()) refreshKeepingHighlight();
    });
    m_timer->start(kRefreshMs);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        // m_following is set while the code moves the highlight itself, so only the operator's
        // moves position the table.
        if (m_following || !now.isValid()) return;
        if (m_model->positionAt(now.row())) emit cursorMoved();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!m_model->positionAt(index.row())) return;
        if (m_doubleClick) m_doubleClick();
    });
    placeScrollBar();
}

void TableBrowse::setDoubleClick(std::function<void()> action) { m_doubleClick = std::move(action); }
void TableBrowse::setRightClick(std::function<void()> action) { m_rightClick = std::move(action); }

void TableBrowse::setHeaderColours(Colour text, Colour background) {
    // QColor::name() gives the "#rrggbb" form that style sheets accept.
    QString sheet = QStringLiteral("QHeaderView::section { border: 1px outset gray; ");
    if (text.isSet()) sheet += QStringLiteral("color: %1; ").arg(toQColor(text).name());
    if (background.isSet()) sheet += QStringLiteral("background-color: %1; ").arg(toQColor(background).name());
    horizontalHeader()->setStyleSheet(sheet + "}");
    setGridStyle(Qt::SolidLine);
    setShowGrid(true);
}

void TableBrowse::setRefreshInterval(int milliseconds) {
    // Zero or a negative interval stops the timer, and a positive one restarts it.
    if (milliseconds <= 0) m_timer->stop();
    else m_timer->start(milliseconds);
}

int TableBrowse::visibleRows() const {
    // Example: a 400-pixel viewport with 20-pixel rows has room for 20 rows. The row height is at
    // least 1, so the division is defined.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

// The window holds the rows shown and one more, partly shown or not at all:
// the margin that tells whether there is more below.
void TableBrowse::fitWindow() {
    const int rows = visibleRows() + 1;
    // The window is only read again when the row count changes, so a resize that keeps the height
    // costs no reading.
    if (rows == m_model->windowRows()) return;
    const uint32_t rec = highlightedRecord();
    m_model->setWindowRows(rows);
    // The highlighted record halfway down (or as far as the records above it
    // allow), so a view that has just got its size fills from the top.
    if (rec) m_model->showRecord(rec, visibleRows() / 2);
    else m_model->reload();
    // A record that did not make it into the window gives row -1, which clears the highlight.
    highlight(rec ? m_model->rowOf(rec) : -1);
}

void TableBrowse::fitColumns() {
    // Columns take the widths the screen gave them; the others fit their texts.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->columnWidth(c) > 0) setColumnWidth(c, m_model->columnWidth(c));
        else resizeColumnToContents(c);
    }
}

void TableBrowse::placeScrollBar() {
    // Space for the bar is taken from the viewport's right side, and the bar sits just outside
    // that edge.
    const int w = m_scroll->sizeHint().width();
    setViewportMargins(0, 0, w, 0);
    const QRect vp = viewport()->geometry();
    m_scroll->setGeometry(vp.right() + 1, vp.top(), w, vp.height());
}

void TableBrowse::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeScrollBar();
    fitWindow();
}

void TableBrowse::refresh() {
    // The window is sized before the reading, so a first refresh fills the view.
    m_model->setWindowRows(visibleRows() + 1);
    m_model->reload();
    fitColumns();
    followCursor();
}

void TableBrowse::refreshKeepingHighlight() {
    const uint32_t rec = highlightedRecord();
    const int row = highlightedRow();
    m_model->reload();
    // When the record has left the window, it is brought back at its old row, or row 0 when
    // nothing was highlighted.
    if (rec && m_model->rowOf(rec) < 0) m_model->showRecord(rec, std::max(row, 0));
    highlight(rec ? m_model->rowOf(rec) : -1);
}

void TableBrowse::followCursor() {
    xbase::Table* t = m_model->table();
    if (!t || t->eof()) {
        highlight(-1);
        return;
    }
    const uint32_t rec = t->recNo();
    int row = m_model->rowOf(rec);
    // A row at or past visibleRows() is the margin row, not fully shown, so the window is moved to
    // put the record halfway down.
    if (row < 0 || row >= visibleRows()) {
        m_model->showRecord(rec, visibleRows() / 2);
        row = m_model->rowOf(rec);
    }
    highlight(row);
}

void TableBrowse::highlight(int row) {
    // The guard keeps currentRowChanged from moving the table's cursor during this change.
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        QModelIndex at = m_model->index(row, 0);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The view is held at its first row, since the window is the rows shown.
    verticalScrollBar()->setValue(0);
    m_following = false;
    showScrollPosition();
}

// The operator's move: the highlight and the table's cursor both.
void TableBrowse::moveHighlight(int row) {
    // Rows past the window are clamped to its last row. An empty window does nothing.
    row = std::min(row, m_model->rowCount() - 1);
    if (row < 0) return;
    highlight(row);
    if (m_model->positionAt(row)) emit cursorMoved();
}

int TableBrowse::highlightedRow() const {
    QModelIndex at = selectionModel()->currentIndex();
    // The current index counts only while its row is selected; highlight(-1) clears the selection
    // and leaves no highlighted row.
    return at.isValid() && selectionModel()->isRowSelected(at.row(), {}) ? at.row() : -1;
}

uint32_t TableBrowse::highlightedRecord() const { return m_model->recNoAt(highlightedRow()); }

void TableBrowse::showScrollPosition() {
    // The bar is set from the model without its signals firing.
    QSignalBlocker quiet(m_scroll);
    m_scroll->setValue(static_cast<int>(m_model->position() * kScrollSteps));
}

void TableBrowse::keyPressEvent(QKeyEvent* e) {
    const int shown = std::min(visibleRows(), m_model->rowCount());
    const int last = shown - 1;
    // With no highlight, moves count from row 0.
    const int row = std::max(highlightedRow(), 0);
    switch (e->key()) {
    case Qt::Key_Down:
        if (row < last) return moveHighlight(row + 1);
        // At the last shown row the window moves one record, if a margin row or an unread record
        // lies beyond. The highlight then stays on the last shown row.
        if (row + 1 < m_model->rowCount() || !m_model->atBottom()) m_model->scroll(1);
        return moveHighlight(std::min(row, std::min(visibleRows(), m_model->rowCount()) - 1));
    case Qt::Key_Up:
        if (row > 0) return moveHighlight(row - 1);
        if (!m_model->atTop()) m_model->scroll(-1);
        return moveHighlight(0);
    case Qt::Key_PageDown: {
        const uint32_t top = m_model->recNoAt(0);
        m_model->scroll(visibleRows());
        const int now = std::min(visibleRows(), m_model->rowCount()) - 1;
        // A window whose first record did not change was already at the end, so the highlight goes
        // to the last shown row; otherwise it keeps its row.
        return moveHighlight(m_model->recNoAt(0) == top ? now : std::min(row, now));
    }
    case Qt::Key_PageUp: {
        const uint32_t top = m_model->recNoAt(0);
        m_model->scroll(-visibleRows());
        // A window that could not move back puts the highlight on row 0.
        return moveHighlight(m_model->recNoAt(0) == top ? 0 : row);
    }
    case Qt::Key_Home:
        m_model->showTop();
        return moveHighlight(0);
    case Qt::Key_End:
        m_model->showBottom();
        return moveHighlight(std::min(visibleRows(), m_model->rowCount()) - 1);
    default:
        QTableView::keyPressEvent(e);
    }
}

// The scroll bar's arrows and pages move as the keys do.
void TableBrowse::onScrollAction(int action) {
    // Each bar action is replayed as the matching key press, so the bar and the keys share one
    // path.
    QKeyEvent::Type press = QEvent::KeyPress;
    int key = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: key = Qt::Key_Down; break;
    case QAbstractSlider::SliderSingleStepSub: key = Qt::Key_Up; break;
    case QAbstractSlider::SliderPageStepAdd: key = Qt::Key_PageDown; break;
    case QAbstractSlider::SliderPageStepSub: key = Qt::Key_PageUp; break;
    case QAbstractSlider::SliderToMinimum: key = Qt::Key_Home; break;
    case QAbstractSlider::SliderToMaximum: key = Qt::Key_End; break;
    default: return;  // a drag is taken when the slider is let go
    }
    QKeyEvent e(press, key, Qt::NoModifier);
    keyPressEvent(&e);
    // The bar applies its own step after this signal; the zero-delay call sets the model's
    // position once that has happened.
    QTimer::singleShot(0, this, &TableBrowse::showScrollPosition);  // after the bar's own move
}

// The wheel moves the window; the highlighted record keeps its highlight
// while it is in view.
void TableBrowse::wheelEvent(QWheelEvent* e) {
    // 120 angle units make one wheel notch, so small deltas from fine-grained wheels give 0 steps
    // and are ignored.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    const uint32_t rec = highlightedRecord();
    // Each notch moves three rows, and turning away from the user moves back. Example: a delta of
    // 240 gives 2 steps, so scroll(-6).
    m_model->scroll(-3L * steps);
    highlight(rec ? m_model->rowOf(rec) : -1);
    e->accept();
}

void TableBrowse::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    // Gaining focus reads the rows again, so changes made while another window had focus show at
    // once.
    refreshKeepingHighlight();
}

void TableBrowse::mousePressEvent(QMouseEvent* e) {
    // The base class runs first, so left clicks select as usual. A right click then moves the
    // highlight and the cursor before the action runs.
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::RightButton || !m_rightClick) return;
    const QModelIndex at = indexAt(e->pos());
    if (!at.isValid()) return;
    moveHighlight(at.row());
    m_rightClick();
}

}  // namespace mp
