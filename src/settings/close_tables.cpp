/*
 * Holds one process-wide close-all callback; closeAllTables runs it when it is set and does
 * nothing while it is empty.
 */
#include "settings/close_tables.h"

#include <utility>

namespace mp {

namespace {

std::function<void()>& tableCloser() {
    static std::function<void()> closer;
    return closer;
}

}  // namespace

void setCloseAllTables(std::function<void()> closeAll) { tableCloser() = std::move(closeAll); }

void closeAllTables() {
    if (tableCloser()) tableCloser()();
}

}  // namespace mp
