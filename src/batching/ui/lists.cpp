/*
 * Shared parts of the production lists: a TableBrowseModel that answers the alignment role per
 * column, row colours taken from the current record's STAT and deleted mark, the CFORMAT number
 * text, and a factory that styles a TableBrowse and places it in layout units. Screens build an
 * AlignedBrowseModel, mark right-aligned columns, then pass it to productionList.
 */
#include "batching/ui/lists.h"

#include <QHeaderView>

#include "settings/settings.h"
#include "batching/order_screen_model.h"
#include "batching/production_records.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/edit_picture.h"

namespace mp {

// Columns marked through alignRight align right, all others left, always vertically centred. Every
// other role goes to the base model.
QVariant AlignedBrowseModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && index.isValid())
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (m_right.count(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return TableBrowseModel::data(index, role);
}

QVariant AlignedBrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return QVariant::fromValue(Qt::AlignVCenter | (m_right.count(section) ? Qt::AlignRight : Qt::AlignLeft));
    return TableBrowseModel::headerData(section, orientation, role);
}

// The deleted mark is read only when the table exists and is not at eof. STAT is read from the
// same record.
RowColours statusColours(const std::string& alias) {
    const xbase::Table* t = production::table(alias);
    const bool deleted = t && !t->eof() && t->deleted();
    return rowColours(production::text(t, "STAT"), deleted);
}

// Settings are read on every call, so a changed CFORMAT applies to the next text made.
std::string weightText(double n) { return EditPicture::formatNumber(n, settings().CFORMAT); }

TableBrowse* productionList(QWidget* parent, TableBrowseModel* model, const QFont& font, int row, int col, int width,
                            int height) {
    auto* list = new TableBrowse(model, parent);
    list->setFont(font);
    list->setShowGrid(true);
    list->setGridStyle(Qt::SolidLine);
    list->horizontalHeader()->setFont(font);
    list->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { color: white; background-color: rgb(255,0,0); border: 1px outset rgb(200,0,0); }");
    list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    // Layout units are multiplied by KitDialog::kUnit to get pixels: x comes from col and y from
    // row.
    list->setGeometry(col * KitDialog::kUnit, row * KitDialog::kUnit, width * KitDialog::kUnit,
                      height * KitDialog::kUnit);
    return list;
}

}  // namespace mp
