/*
 * Keeps the mix and print actions in function-local statics, swapped in by the setters. The run
 * functions call the installed action, or show a not-ready notice when it is empty. Code picking
 * goes to POPCODE.
 */
#include "batching/ui/production_hooks.h"

#include <QWidget>

#include "masterdata/ui/code_picker_dialog.h"
#include "platform/qtkit/messages.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

ProductionAction& mixAction() {
    static ProductionAction a;
    return a;
}

ProductionAction& printAction() {
    static ProductionAction a;
    return a;
}

void notReady(QWidget* parent) {
    messageBox(parent, MessageKind::Information, T("ส่วนนี้ยังไม่พร้อมใช้งานในโปรแกรมรุ่นนี้"), "");
}

}  // namespace

ProductionAction setMixAction(ProductionAction action) {
    // The swap leaves the previous action in the parameter, which is then returned.
    std::swap(mixAction(), action);
    return action;
}

ProductionAction setPrintAction(ProductionAction action) {
    std::swap(printAction(), action);
    return action;
}

bool pickCodeField(QWidget* parent, int table, std::string& value, const std::string& callerAlias, bool editing) {
    // A null parent gets a default-constructed font.
    return POPCODE(parent, parent ? parent->font() : QFont(), table, value, callerAlias, editing);
}

void runMix(QWidget* parent) {
    if (mixAction()) return mixAction()(parent);
    notReady(parent);
}

void runPrint(QWidget* parent) {
    if (printAction()) return printAction()(parent);
    notReady(parent);
}

}  // namespace mp
