#pragma once

// The dialogs of file maintenance and of the settings: re-indexing, the
// backup, purge and restore of production data, the code-table copies, the
// variables dialog, the date and time dialog and the font choice. Each shows
// what the maintenance core decides and runs its steps there.

#include <QFont>

class QWidget;

namespace mp {

class MainWindow;
namespace maintenance {
class SystemClock;
}

void runReindexDialog(QWidget* parent, const QFont& font);
void runBackupProductionDialog(QWidget* parent, const QFont& font);
void runPurgeDialog(QWidget* parent, const QFont& font);
void runRestoreProductionDialog(QWidget* parent, const QFont& font);
void runBackupCodes();
void runRestoreCodes();
void runVariablesDialog(QWidget* parent, const QFont& font);
void runDateTimeDialog(QWidget* parent, const QFont& font, maintenance::SystemClock& clock);
// Font n (1..6) through Qt's font dialog.
void runFontDialog(QWidget* parent, int n);

// The maintenance and settings entries of the main menu and button bar.
void registerMaintenanceScreens(MainWindow& window);

}  // namespace mp
