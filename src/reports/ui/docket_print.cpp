/*
 * Prints the docket of an order through PROPRN on a Qt print job with the standard printer list
 * and dialogs. The keyed form first seeks WDATA to the order and puts the table back on the record
 * it showed when there is no match.
 */
#include "reports/ui/docket_print.h"

#include <QApplication>

#include "data/table_access.h"
#include "reports/ui/qt_print_job.h"

namespace mp {

DocketResult printOrderDocket(QWidget* parent) {
    QtPrintJob job(QtPrintJob::standardOptions(parent));
    const DocketResult result = PROPRN(job);
    QApplication::processEvents();
    return result;
}

DocketResult printOrderDocket(QWidget* parent, const std::string& orderKey) {
    workAreas().select("WDATA");
    xbase::Table* wdata = currentTable();
    if (!wdata || orderKey.empty()) return DocketResult::NoOrder;
    // Remembered before the seek, so a failed seek can return the screen's table to this record.
    const uint32_t shown = wdata->recNo();
    if (!wdata->seek(orderKey)) {
        wdata->goTo(shown);  // the screen keeps showing its order
        return DocketResult::NoOrder;
    }
    return printOrderDocket(parent);
}

}  // namespace mp
