#pragma once

// Numbers shown through an edit picture, as the entry fields, the forms'
// TRANSFORM, the device test and the plant's number texts show them: one
// formatter, so a weight reads the same everywhere.

#include <string>
#include <string_view>

namespace mp {

// `n` rounded to `decimals` places (negative: tens, hundreds...), halves away
// from zero. A half written in decimal that binary holds a hair below .5
// (1.005, 12.35) still rounds up, as the operator reads it.
double roundHalfAway(double n, int decimals);

// `n` laid into `picture`: "9" and "#" are digit places, "." the decimal
// point, "," a thousands comma shown only between digits; every other
// character is shown as it stands. The number is rounded half away from zero
// to the places after the point and right-aligned in the places before it,
// unused places blank. A minus sign takes the blank place left of the first
// digit; a number that rounds to zero has no sign. A picture without places
// before its point shows a number below one without its zero (".50"). When
// the number or its sign does not fit, every digit place shows "*" and the
// point, commas and other characters stay.
std::string numberInPicture(double n, std::string_view picture);

}  // namespace mp
