/*
 * Converts a Colour to a QColor; an unset Colour gives an invalid QColor.
 */
#include "platform/qtkit/colour.h"

namespace mp {

QColor toQColor(Colour colour) {
    return colour.isSet() ? QColor(colour.red(), colour.green(), colour.blue()) : QColor();
}

}  // namespace mp
