#pragma once

// The order search (PROCMOVE 5): every order in key order with its number,
// date, time, company code and name; a search text looked for from the order
// after the highlighted one; first and last. There is no cancel: the order
// highlighted when the dialog closes, however it closes (Enter, the choose
// button, a double or right click, Escape), is the one the orders screen
// shows next.

#include <QFont>

#include "platform/qtkit/dialog.h"

namespace mp {

class PictureEdit;
class TableBrowse;
class TableBrowseModel;

class OrderSearchDialog : public KitDialog {
    Q_OBJECT
public:
    // WDATA must be open; the list opens on its current order.
    OrderSearchDialog(QWidget* parent, const QFont& font);

    TableBrowse* list() const { return m_list; }
    PictureEdit* searchText() const;
    void searchNext();
    void first();
    void last();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TableBrowseModel* m_model = nullptr;
    TableBrowse* m_list = nullptr;
};

void runOrderSearch(QWidget* parent, const QFont& font);

}  // namespace mp
