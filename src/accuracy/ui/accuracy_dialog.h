#pragma once

// The weighing accuracy dialog: a date range (and optionally one formula),
// the table per material with the rows that had a weighing out of tolerance
// in red, the chart of one material's error per weighing over time with its
// tolerance band and the compensation of its slots, and the buttons that
// print the table and the chart (preview) or write them as a PDF.

#include <QFont>

class QWidget;

namespace mp {

class MainWindow;

void runAccuracyDialog(QWidget* parent, const QFont& font);

// The accuracy entry of the main menu, guarded as the reports.
void registerAccuracyScreen(MainWindow& window);

}  // namespace mp
