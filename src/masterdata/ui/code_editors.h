#pragma once

// The record editors of the code tables (CEDIT): the five small editors of
// companies, raw materials, users, reports and units, and the formula
// editor, each a table of controls over a CodeEditor (masterdata/codes.h).
// The code must not be empty nor another record's, the name not empty; the
// save button checks both once more before it closes the dialog.

#include <QFont>

class QWidget;

namespace mp {

// Opens the editor of code table 1..6 on its open table: a new record, or
// the current one. True when a record was saved; the table then stands on
// it, otherwise on the record it stood on before.
bool runCodeEditor(QWidget* parent, const QFont& font, int table, bool isNew);

}  // namespace mp
