#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/colour.h"
#include "platform/runtime/value.h"

class QScrollBar;
class QTimer;

namespace mp::xbase {
class Table;
class WorkAreas;
}  // namespace mp::xbase

namespace mp {

// What one column of a browse shows of a record. `value` runs with the
// browsed table selected and positioned on the row's record, as a list of
// the plant's screens reads it: a screen that shows an expression compiles
// it once and hands its evaluation here.
struct BrowseColumn {
    std::string title;               // code page 874
    std::function<Value()> value;
    int width = 0;                   // pixels; 0 fits the column to its texts
    Qt::Alignment alignment = {};    // none: numbers right, texts left
};

// One item model per engine view: a window onto the records of one open
// table of the work areas, in the order of one of its indexes (0: record
// order), limited to a key range. Only the rows of the window are read (the
// rows a browse shows plus a margin), each with its texts and colours; the
// window moves through the index by skips from its first record, so a table
// of a million records costs what one of a hundred does. Reading moves the
// table's cursor and puts it back where it stood, with the selected work
// area, the table's order and its scope as they were.
class TableBrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { HighlightForegroundRole = Qt::UserRole + 1, HighlightBackgroundRole, RecNoRole };

    // `alias` must be open in `areas` when rows are read. The order is the
    // table's controlling index at that time unless setOrder() says otherwise.
    TableBrowseModel(xbase::WorkAreas& areas, std::string alias, QObject* parent = nullptr);

    void addColumn(BrowseColumn column);
    void setRowColours(std::function<RowColours()> colours);  // runs on each row's record
    void setOrder(int index);                                  // 0: record order
    // Keys from `top` to `bottom` of the browse's index, each a prefix (empty:
    // no limit on that side). Ignored in record order.
    void setKeyRange(std::string top, std::string bottom);
    // How many rows a window holds (at least 1); the browse sets it from its height.
    void setWindowRows(int rows);
    int windowRows() const { return m_windowRows; }

    // The window read again from its first record (from the first record of
    // the range when it has none yet, or when that record has left the range).
    void reload();
    // The window placed so that record `recNo` stands in row `row` (or as
    // near as the ends of the range allow); false when the record is not in
    // the range (the window is then read from the top).
    bool showRecord(uint32_t recNo, int row);
    void showTop();
    void showBottom();   // the last record in the window's last full row
    // Moves the window by `rows` (negative: back), stopping at the ends.
    void scroll(long rows);
    // Moves the window to about `fraction` (0..1) of the way through the range.
    void showAt(double fraction);
    // About how far the window's first record stands through the range, 0..1.
    double position();
    bool atTop() const { return m_atTop; }        // the window begins with the range's first record
    bool atBottom() const { return m_atBottom; }  // the window ends with the range's last record

    xbase::Table* table() const;
    int columnWidth(int column) const;  // as the column asked; 0: fit to the texts
    uint32_t recNoAt(int row) const;  // 0 outside the rows
    int rowOf(uint32_t recNo) const;  // -1 when the record is not among the rows
    // Moves the table's cursor to the record of `row`; false outside the rows.
    bool positionAt(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Cell {
        QString text;
        bool number = false;
    };
    struct Row {
        uint32_t recNo = 0;
        std::string key;  // of the browse's index
        std::vector<Cell> cells;
        RowColours colours;
    };
    class Reading;
    enum class Start { Top, Bottom, Record };
    // Reads the window from `start` (for Record: record `recNo`), first
    // stepping `back` records back (negative: forward).
    void readWindow(Start start, uint32_t recNo, long back);
    std::vector<Row> readForward(xbase::Table& t, bool& atBottom) const;
    uint32_t recordAt(double fraction);
    Row readRow(xbase::Table& t) const;
    bool inRange(xbase::Table& t) const;

    xbase::WorkAreas& m_areas;
    std::string m_alias;
    std::vector<BrowseColumn> m_columns;
    std::function<RowColours()> m_colours;
    int m_order = -1;  // -1: the table's own
    std::string m_top, m_bottom;
    int m_windowRows = 50;
    std::vector<Row> m_rows;
    bool m_atTop = true;
    bool m_atBottom = true;
};

// The browse: a list of whole rows bound to a TableBrowseModel, with the
// plant's keys: arrows, Page Up and Down, Home and End (with or without
// Ctrl), the wheel and its own scroll bar move through the whole range while
// only the rows shown are read. The highlighted row and the table's cursor
// follow each other: moving the highlight moves the cursor (and says so by
// cursorMoved()); after the screen has moved the table, followCursor()
// highlights its record. A double click positions the table on the row and
// runs the double-click action, a right click the right-click action. On a
// timer, and whenever it gets the focus, the browse reads its rows again, so
// records other computers add or change show, and keeps the highlighted
// record.
class TableBrowse : public QTableView {
    Q_OBJECT
public:
    TableBrowse(TableBrowseModel* model, QWidget* parent = nullptr);

    TableBrowseModel* browseModel() const { return m_model; }
    void setDoubleClick(std::function<void()> action);
    void setRightClick(std::function<void()> action);
    // Header colours and the raised 3-D grid of the plant's lists.
    void setHeaderColours(Colour text, Colour background);
    // Milliseconds between two readings of the rows; 0 stops the timer.
    void setRefreshInterval(int milliseconds);
    // Highlights the table's current record, moving the window to it when it
    // is not among the rows; no highlight at the end of the table.
    void followCursor();
    // Reads the rows again and highlights the table's current record.
    void refresh();
    // Reads the rows again and keeps the highlighted record (the timer's work).
    void refreshKeepingHighlight();
    int highlightedRow() const;
    int visibleRows() const;  // full rows the view has room for

signals:
    void cursorMoved();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void highlight(int row);
    void moveHighlight(int row);
    void fitWindow();
    void fitColumns();
    void placeScrollBar();
    void showScrollPosition();
    void onScrollAction(int action);
    uint32_t highlightedRecord() const;

    TableBrowseModel* m_model;
    QScrollBar* m_scroll = nullptr;
    QTimer* m_timer = nullptr;
    std::function<void()> m_doubleClick;
    std::function<void()> m_rightClick;
    bool m_following = false;
};

}  // namespace mp
