#pragma once

#include <functional>

namespace mp {

// Actions that must run before the program ends on a run-time error, such as
// a mixing run's clean-up: set-points cleared and the plant's outputs off, so
// no feeder or mixer is left running by a program that is gone. The error
// handler runs them, newest first, just before it ends the process. Each
// runs at most once per ending; an action that raises an error while the
// program ends does not start the actions again.
class EndingAction {
public:
    explicit EndingAction(std::function<void()> action);
    ~EndingAction();
    EndingAction(const EndingAction&) = delete;
    EndingAction& operator=(const EndingAction&) = delete;

private:
    friend void runEndingActions();
    std::function<void()> m_action;
    EndingAction* m_previous;
};

// Runs the registered actions, newest first. Harmless when none are registered
// and when called again from inside an action.
void runEndingActions();

}  // namespace mp
