/*
 * Runs the operator's device actions on top of HP_COMM and IOCONTROL: zeroing, the device test
 * that fills nine status lines, and the rights check that guards such actions. Each action holds a
 * DeviceValuesScope and a LineSession while it runs, so the device values start fresh and their
 * names stay registered only for that time. A line that does not open ends the action early with
 * false.
 */
#include "devices/device_ops.h"

#include <cmath>
#include <cstdio>

#include "settings/settings.h"
#include "devices/board.h"
#include "devices/device_state.h"
#include "devices/indicator.h"
#include "devices/link.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/number_picture.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

constexpr int kBeepHertz = 500;
constexpr int kBeepMs = 55;  // one tick of the old PC clock

// Empty until setDeviceRightsCheck installs one; while it is empty, deviceRightsGranted refuses.
DeviceRightsCheck& rightsCheck() {
    static DeviceRightsCheck check;
    return check;
}

}  // namespace

bool IOZERO(const std::function<void(int, bool)>& slotDone) {
    MP_CALL_LEVEL("IOZERO");
    DeviceValuesScope values(false);
    LineSession line;
    if (!line.isOpen()) return false;
    const std::string cmport = settings().CMPORT;
    for (int n = 1; n <= 8; ++n) {
        // The digit is searched for in the whole of CMPORT, board address included. With
        // "01234578" slot 6 is skipped, while slot 8 is tried but has no address and fails without
        // sending.
        if (cmport.find(static_cast<char>('0' + n)) == std::string::npos) continue;
        bool ok = HP_COMM(n, hp::kZero, 0, 0, 0, 0, false);
        if (slotDone) slotDone(n, ok);
        if (!ok) operatorUi().alert(T("หัวอ่านที่ ") + std::to_string(n) + " = ERROR", "  ZERO FUNCTION");
    }
    // True even when every slot failed; only a line that would not open gives false.
    return true;
}

std::vector<std::string> DeviceTest::startTexts() {
    std::vector<std::string> lines;
    for (int n = 1; n <= 8; ++n) lines.push_back(T("การสื่อสารกับหัวอ่านที่ ") + std::to_string(n));
    lines.push_back(T("การสื่อสารกับกล่องควบคุม"));
    return lines;
}

// m_lines is declared before m_names, so it is filled before CSAY is bound to it.
DeviceTest::DeviceTest() : m_lines(startTexts()) { m_names.bind("CSAY", m_lines); }

void DeviceTest::finishLine(int line, std::string text, DeviceTestObserver* observer) {
    // `line` is 1-based: 1..8 are the slots and 9 is the board.
    m_lines[line - 1] = std::move(text);
    if (observer) observer->lineDone(line, m_lines[line - 1]);
    operatorUi().beep(kBeepHertz, kBeepMs);
}

bool DeviceTest::start(DeviceTestObserver* observer) {
    m_lines = startTexts();
    if (observer) observer->linesReset(std::vector<std::string>(m_lines.begin(), m_lines.begin() + 8));
    DeviceValuesScope values;
    LineSession line;
    if (!line.isOpen()) return false;
    const std::string picture = settings().CFORMAT;
    for (int n = 1; n <= 8; ++n) {
        std::string text = T("หัวอ่านที่ ") + std::to_string(n);
        if (HP_COMM(n, hp::kSetPointsUp, 0, 0, 0, 0, false))
            text += " = " + trim(numberInPicture(deviceValues().CMACTUAL[n - 1], picture));
        else
            text += " = ERROR";
        finishLine(n, text, observer);
    }
    finishLine(9, T("กล่องควบคุม = ") + (IOCONTROL('C') ? "OK" : "ERROR"), observer);
    return true;
}

DeviceRightsCheck setDeviceRightsCheck(DeviceRightsCheck check) {
    DeviceRightsCheck prev = std::move(rightsCheck());
    rightsCheck() = std::move(check);
    return prev;
}

bool deviceRightsGranted(Requirement need) { return rightsCheck() && rightsCheck()(need); }

bool deviceRightsCheckInstalled() { return static_cast<bool>(rightsCheck()); }

}  // namespace mp
