#pragma once

#include <QColor>

#include "platform/runtime/colour.h"

namespace mp {

// The one place a plant colour becomes a Qt colour; none gives an invalid
// QColor, which Qt's palettes and item roles read as "keep your own".
QColor toQColor(Colour colour);

}  // namespace mp
