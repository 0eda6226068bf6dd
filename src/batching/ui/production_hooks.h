#pragma once

// What the production screens reach outside themselves: the code picker
// (POPCODE) for the company, formula and unit fields, and, set once by the
// operator program, the mixing run behind the mix button and the docket
// behind the print button. Until those two are registered the buttons say
// they are not ready in this version.

#include <functional>
#include <string>

class QWidget;

namespace mp {

// The mixing run of the current DETAIL line (MIXPROC) and the docket of the
// current WDATA order (PROPRN), each run modally from the orders screen,
// which redisplays afterwards.
using ProductionAction = std::function<void(QWidget* parent)>;

// Installs the mix or the print action (empty: the stand-in again);
// returns the one before.
ProductionAction setMixAction(ProductionAction action);
ProductionAction setPrintAction(ProductionAction action);

// POPCODE in pick mode on code table `table` (1 company, 3 formula, 6 unit)
// for the typed `value`: true when a code was taken (`value` then holds the
// stored code). Afterwards the table stands on the taken record, else on
// the record whose code equals `value`, else past its end, and the caller's
// table `callerAlias` is selected again. `editing` false turns the picker's
// add, edit and delete buttons off.
bool pickCodeField(QWidget* parent, int table, std::string& value, const std::string& callerAlias, bool editing);
// The hooks as the buttons call them.
void runMix(QWidget* parent);
void runPrint(QWidget* parent);

}  // namespace mp
