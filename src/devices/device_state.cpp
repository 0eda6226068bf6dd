/*
 * Keeps the single process-wide device values and the installed device observer, and records each
 * device's exchanges with a failure count that restarts after a sound reply.
 */
#include "devices/device_state.h"

namespace mp {
namespace {
DeviceObserver* g_observer = nullptr;
}

void ExchangeRecord::note(Exchange outcome) {
    last = outcome;
    failuresInRow = outcome == Exchange::Ok ? 0 : failuresInRow + 1;
}

DeviceValues& deviceValues() {
    static DeviceValues values;
    return values;
}

DeviceObserver* setDeviceObserver(DeviceObserver* observer) {
    DeviceObserver* prev = g_observer;
    g_observer = observer;
    return prev;
}

DeviceObserver* deviceObserver() { return g_observer; }

DeviceValuesScope::DeviceValuesScope(bool withBoard) {
    DeviceValues& v = deviceValues();
    // Each operation starts from zeros and fresh exchange records, whatever the previous operation
    // left.
    v = DeviceValues{};
    m_names.bind("CMACTUAL", v.CMACTUAL);
    if (withBoard) {
        m_names.bind("POUTPUT", v.POUTPUT);
        m_names.bind("PINPUT", v.PINPUT);
    }
}

}  // namespace mp
