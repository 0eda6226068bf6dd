#include "platform/runtime/ending.h"

namespace mp {
namespace {
EndingAction* g_newest = nullptr;
bool g_running = false;
}  // namespace

EndingAction::EndingAction(std::function<void()> action) : m_action(std::move(action)), m_previous(g_newest) {
    g_newest = this;
}

// Registrations live on the stack of the code that owns the work, so they end
// in the reverse order of their making; one that is not the newest is taken
// out of the middle all the same.
EndingAction::~EndingAction() {
    for (EndingAction** p = &g_newest; *p; p = &(*p)->m_previous) {
        if (*p == this) {
            *p = m_previous;
            break;
        }
    }
}

void runEndingActions() {
    if (g_running) return;
    g_running = true;
    for (EndingAction* a = g_newest; a; a = a->m_previous) {
        std::function<void()> action = std::move(a->m_action);
        a->m_action = nullptr;
        if (action) action();
    }
    g_running = false;
}

}  // namespace mp
