#pragma once

// The print button of the orders screen: the docket of the order the screen
// shows, on the printer named TICKET (else the first whose name contains
// TICKET, else a beep and Qt's printer selection dialog), through Qt's print
// preview when CPREVIEW begins with "Y". Messages go to the operator
// interface the screen has installed. The screen redisplays afterwards: the
// order's print counter may have risen.

#include <string>

#include "reports/docket.h"

class QWidget;

namespace mp {

// Prints the docket of the current WDATA order (the production tables open
// as the orders screen opens them).
DocketResult printOrderDocket(QWidget* parent);
// The same for the order of key `orderKey` (WDATA->INDENT): WDATA is put on
// it first. NoOrder when there is no such order.
DocketResult printOrderDocket(QWidget* parent, const std::string& orderKey);

}  // namespace mp
