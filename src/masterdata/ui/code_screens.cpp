/*
 * Binds each of the six code-table menu functions to manageCodes on its table number, with the
 * main window as parent and its font.
 */
#include "masterdata/ui/code_screens.h"

#include "app/ui/main_window.h"
#include "masterdata/ui/code_picker_dialog.h"

namespace mp {

void registerCodeScreens(MainWindow& window) {
    const std::pair<Fn, int> entries[] = {{Fn::CodeCompany, 1}, {Fn::CodeRawMaterial, 2}, {Fn::CodeFormula, 3},
                                          {Fn::CodeUser, 4},    {Fn::CodeReport, 5},      {Fn::CodeUnit, 6}};
    MainWindow* w = &window;
    for (const auto& [fn, table] : entries) {
        // A plain int copy, because a lambda cannot capture a structured binding before C++20.
        const int t = table;
        window.setFunction(fn, [w, t] { manageCodes(w, w->font(), t); });
    }
}

}  // namespace mp
