#pragma once

#include <functional>

namespace mp {

// "Close all tables" as start-up and shut-down call it. The table layer
// installs its own when it comes up; until then there is nothing to close.
void setCloseAllTables(std::function<void()> closeAll);
void closeAllTables();

}  // namespace mp
