#include "batching/ui/production_hooks.h"

#include <QWidget>

#include "masterdata/ui/code_picker_dialog.h"
#include "platform/qtkit/messages.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

ProductionHooks& hooks() {
    static ProductionHooks h;
    return h;
}

void notReady(QWidget* parent) {
    messageBox(parent, MessageKind::Information, T("ส่วนนี้ยังไม่พร้อมใช้งานในโปรแกรมรุ่นนี้"), "");
}

}  // namespace

ProductionHooks setProductionHooks(ProductionHooks h) {
    ProductionHooks before = hooks();
    hooks() = std::move(h);
    return before;
}

bool pickCodeField(QWidget* parent, int table, std::string& value, const std::string& callerAlias, bool editing) {
    return POPCODE(parent, parent ? parent->font() : QFont(), table, value, callerAlias, editing);
}

void runMix(QWidget* parent) {
    if (hooks().mix) return hooks().mix(parent);
    notReady(parent);
}

void runPrint(QWidget* parent) {
    if (hooks().print) return hooks().print(parent);
    notReady(parent);
}

}  // namespace mp
