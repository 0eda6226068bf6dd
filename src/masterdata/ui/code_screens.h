#pragma once

namespace mp {

class MainWindow;

// The six code-table entries of the main menu open the code picker in
// management mode (after their guards, which the main window runs).
void registerCodeScreens(MainWindow& window);

}  // namespace mp
