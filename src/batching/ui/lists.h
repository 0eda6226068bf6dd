#pragma once

// The production lists (the order's lines, a line's batches, the order
// search): a browse over one production table with columns aligned as the
// screens give them, the red header, grid lines and the MIXCOLOR row
// colours.

#include <QFont>
#include <functional>
#include <set>
#include <string>

#include "platform/qtkit/browse.h"

namespace mp {

class AlignedBrowseModel : public TableBrowseModel {
    Q_OBJECT
public:
    using TableBrowseModel::TableBrowseModel;
    void alignRight(int column) { m_right.insert(column); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Headers stand as their columns do (the screens pad them with blanks to place them).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::set<int> m_right;
};

// The row colours of a line or a batch from the record `alias` stands on:
// STAT and the deleted mark (MIXCOLOR1..4).
RowColours statusColours(const std::string& alias);

// A number as the screens show amounts and weights: in the picture CFORMAT.
std::string weightText(double n);

// A browse of the production screens: header white on red, grid lines,
// whole rows, `font`, placed at (row, col) with (width, height) in layout units.
TableBrowse* productionList(QWidget* parent, TableBrowseModel* model, const QFont& font, int row, int col, int width,
                            int height);

}  // namespace mp
