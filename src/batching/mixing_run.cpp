#include "batching/mixing_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "settings/settings.h"
#include "batching/batch_plan.h"
#include "batching/mixers.h"
#include "batching/production_records.h"
#include "devices/device_state.h"
#include "data/catalogue.h"
#include "data/helpers.h"
#include "data/table_access.h"
#include "devices/board.h"
#include "devices/indicator.h"
#include "devices/link.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

constexpr int kCleanUpRounds = 8;
constexpr double kMinTickMs = 10, kMaxTickMs = 10000, kDefaultTickMs = 100;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

xbase::Table* table(const char* alias) { return workAreas().table(alias); }
std::string textOf(xbase::Table* t, const std::string& field) { return t->value(field).text(); }
double numberOfField(xbase::Table* t, const std::string& field) { return t->value(field).number(); }
std::string slotField(const char* name, int n) { return name + std::to_string(n); }

// The time of day as eight characters hh:mm:ss.
std::string timeText(double seconds) {
    const long s = static_cast<long>(seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return buf;
}

bool automaticCompensation() { return startsWith(settings().CAUTOC, "Y"); }

}  // namespace

MixingRun::MixingRun(RunObserver* observer) : m_observer(observer) {}

MixingRun::~MixingRun() { cleanUp(); }

std::string MixingRun::batchKey(int batch) const { return m_lineKey + ZERO(batch, kItemWidth); }

bool MixingRun::refuseFinishedLine() {
    if (textOf(table("DETAIL"), "STAT") != "2") return false;
    operatorUi().message(T("ข้อมูลนี้สั่งทำการผสมครบแล้ว !"), T("  ส่วนสั่งการทำงาน"));
    return true;
}

RunStart MixingRun::setUp() {
    MP_CALL_LEVEL("MIXPROC");
    cleanUp();
    xbase::Table* detail = table("DETAIL");
    if (!detail || !table("FORMULA") || !table("BATCHING") || detail->eof()) return RunStart::NoTables;
    m_state = std::make_unique<RunState>();  // CMBATCH 0, LEXIT false, POUTPUT and PINPUT all "0"
    m_state->setObserver(m_observer);
    m_finished = false;
    m_detailRecord = detail->recNo();
    m_indent = textOf(detail, "INDENT");
    m_indent2 = textOf(detail, "INDENT2");
    m_lineKey = m_indent + m_indent2;
    m_formulaCode = textOf(detail, "FORMULA");
    m_docDate = detail->value("DOC_DATE").date();
    if (refuseFinishedLine()) {
        m_state.reset();
        return RunStart::LineFinished;
    }
    if (!COPEN()) {
        m_state.reset();
        return RunStart::NoSerialLine;
    }
    m_lineOpen = true;
    planLine();
    m_journal = DeliveryJournal(deliveryJournalPath(settings().CDRV2, m_indent2));
    settleUnfinishedDeliveries();
    int resume = 0;
    m_state->NBATTOT = countBatches(resume);
    for (int n = 1; n <= kRunSlots; ++n) m_state->slot(n).CMBATCH = resume;
    loadSlots();
    resumeOwingSlots(resume);
    int first = resume;  // the first batch any slot still owes, less one
    for (int n = 1; n <= kRunSlots; ++n) first = std::min(first, m_state->slot(n).CMBATCH);
    if (first == resume && !table("BATCHING")->seek(batchKey(resume + 1))) {
        closeLine();
        m_lineOpen = false;
        m_state.reset();
        operatorUi().message("Batching data not found !", "  Mixing Process");
        return RunStart::NoBatch;
    }
    for (int n = 1; n <= kRunSlots; ++n) TARGETCHK(m_state->slot(n).CMBATCH + 1, n);
    startValues(first);
    tellUnfinishedDeliveries();
    m_ending = std::make_unique<EndingAction>([this] { clearPlant(); });
    if (tickPeriodOutOfRange())
        operatorUi().alert(T("ค่า Timer ใน MAIN.INI ต้องอยู่ระหว่าง 10 ถึง 10000 มิลลิวินาที ใช้ค่า 100"),
                           T("  ส่วนควบคุมการทำงาน"));
    return RunStart::Running;
}

// BATCHK without its question: the line's missing batch records.
void MixingRun::planLine() {
    BATCHK(true);
}

// Counts the line's batch records from its first; the resume point is the
// number of the last one with any recorded weight.
int MixingRun::countBatches(int& resumePoint) {
    xbase::Table* batching = table("BATCHING");
    workAreas().select("BATCHING");
    int total = 0;
    resumePoint = 0;
    batching->seek(m_lineKey, true);
    for (; !batching->eof() && textOf(batching, "INDENT") + textOf(batching, "INDENT2") == m_lineKey;
         batching->skip()) {
        ++total;
        double sum = 0;
        for (int n = 1; n <= kRunSlots; ++n) sum += numberOfField(batching, slotField("ACTUAL", n));
        if (sum > 0) resumePoint = total;
    }
    return total;
}

// A batch counts as delivered for a slot once its record holds the slot's
// weight. A slot that had a batch to weigh in the batch the run resumes
// after, and has no weight recorded there (the run was stopped while it
// waited to discharge), owes that batch and weighs it first.
void MixingRun::resumeOwingSlots(int resumePoint) {
    xbase::Table* batching = table("BATCHING");
    if (resumePoint == 0 || !batching->seek(batchKey(resumePoint))) return;
    for (int n = 1; n <= kRunSlots; ++n) {
        SlotState& s = m_state->slot(n);
        const double planned = numberOfField(batching, slotField("TARGET", n));
        const double weighed = numberOfField(batching, slotField("ACTUAL", n));
        if (planned > 0 && planned >= s.CMSLOW + s.CMADJ && weighed == 0) s.CMBATCH = resumePoint - 1;
    }
}

// A weigh-up delivery under way when the program last ended is settled by
// the hopper's weight where it tells: empty (at most CWLIMIT), the batch was
// delivered and its record stands; still holding what was weighed (within
// CWLIMIT), the hopper never opened, so the record is taken back and the
// slot owes the batch. Anything else is left for the operator to hear.
void MixingRun::settleUnfinishedDeliveries() {
    if (!startsWith(settings().CMIXTYPE, "1")) return;
    xbase::Table* batching = table("BATCHING");
    for (const auto& [slot, batch] : m_journal.pending()) {
        if (!batching->seek(batchKey(batch)) || !HP_COMM(slot, hp::kRead, 0, 0, 0, 0, false)) continue;
        const double weight = m_state->actual(slot);
        const double recorded = numberOfField(batching, slotField("ACTUAL", slot));
        const bool empty = weight <= settings().CWLIMIT;
        const bool untouched = !empty && weight >= recorded - settings().CWLIMIT;
        if (untouched && !production::writeCurrent(batching, {{slotField("ACTUAL", slot), 0.0}})) continue;
        if ((empty || untouched) && !m_journal.end(slot)) continue;
    }
    for (int n = 1; n <= kRunSlots; ++n) m_state->setActual(n, 0);
    workAreas().select("BATCHING");
}

// Deliveries under way when the program last ended: their batch counts as
// delivered (its record holds the weight expected), but how much of it
// reached the mixer nobody knows; the operator hears which slot and batch.
void MixingRun::tellUnfinishedDeliveries() {
    const auto pending = m_journal.pending();
    for (const auto& [slot, batch] : pending) {
        const std::string text = T("วัตถุดิบช่อง ") + std::to_string(slot) + " Batch " + std::to_string(batch) +
                                 T(" กำลังปล่อยอยู่ขณะโปรแกรมหยุด ตรวจสอบถังชั่งและน้ำหนักที่บันทึกไว้");
        operatorUi().alert(text, T("  ส่วนควบคุมการทำงาน"));
        if (m_observer) m_observer->noticeGiven(text);
    }
    if (!pending.empty() && !m_journal.clear()) {
        ErrorRecord e;
        e.genCode = gen::kWrite;
        e.subsystem = "MIXPROC";
        e.description = "the deliveries told cannot be cleared; they will be told again";
        e.fileName = m_journal.path();
        e.canDefault = true;
        raiseError(e);
    }
}

// The slots' materials from the line and their distances, compensation and
// feed delays from the line's formula.
void MixingRun::loadSlots() {
    xbase::Table* detail = table("DETAIL");
    xbase::Table* formula = table("FORMULA");
    formula->seek(m_formulaCode);
    const bool found = formula->found();
    auto value = [&](const char* name, int n) { return found ? numberOfField(formula, slotField(name, n)) : 0.0; };
    for (int n = 1; n <= kRunSlots; ++n) {
        SlotState& s = m_state->slot(n);
        s.CMAGG = trim(textOf(detail, slotField("AGG", n)));
        s.CMBIG = value("BIG", n);
        s.CMFAST = value("FAST", n);
        s.CMSLOW = value("SLOW", n);
        s.CMADJ = automaticCompensation() ? value("ADJUST", n) : 0;
        s.CMFEED = value("FEED", n);
    }
    RunFormula& f = m_state->formula;
    f.code = found ? trim(textOf(formula, "CODE")) : trim(m_formulaCode);
    f.name = found ? trim(textOf(formula, "NAME")) : "";
    f.mixTime = found ? numberOfField(formula, "TIME") : 0;
    f.dischargeTime = found ? numberOfField(formula, "DISCHARGE") : 0;
}

void MixingRun::startValues(int resumePoint) {
    RunState& r = *m_state;
    for (int n = 1; n <= kRunSlots; ++n) {
        SlotState& s = r.slot(n);
        s.CMSTART = 0;
        s.CMSTEP = 0;
        s.LFINISH = false;
        r.setActual(n, 0);
        r.setMessage(n, slotWaitingText());
    }
    r.NMIX = 0;
    r.CMIXNO = 1;
    r.NMIXBAT = resumePoint;
    r.NMIXBAT2 = resumePoint;
    // A slot without a target in its first batch takes no part in the run.
    for (int n = 1; n <= kRunSlots; ++n) {
        if (r.slot(n).CMTARGET != 0) continue;
        r.slot(n).CMBATCH = r.NBATTOT;
        r.setMessage(n, slotNotInRunText());
    }
    for (int m = 1; m <= kMixers; ++m) {
        r.mixer(m).MIXSTEP = 0;
        r.mixer(m).LMIXBUSY = false;
        r.setMixerText(m, mixerWaitingText());
    }
    r.setInformation(r.formula.code + ":" + r.formula.name);
}

void MixingRun::TARGETCHK(int batch, int n) {
    MP_CALL_LEVEL("TARGETCHK");
    SlotState& s = m_state->slot(n);
    double target = 0;
    xbase::Table* batching = table("BATCHING");
    if (batching->seek(batchKey(batch))) target = numberOfField(batching, slotField("TARGET", n));
    if (target < s.CMBIG) s.CMBIG = 0;    // the large stage is off for the rest of the run
    if (target < s.CMFAST) s.CMFAST = 0;  // the medium stage likewise
    if (target < s.CMSLOW + s.CMADJ) target = 0;  // too small to weigh for this slot
    m_state->setTarget(n, target);
}

void MixingRun::tick() {
    MP_CALL_LEVEL("RCOMM");
    if (!m_state) return;
    RunState& r = *m_state;
    RCOMMTB(r);
    if (startsWith(settings().CBAG, "0")) {
        RCOMMM1B(r);
        RCOMMM2B(r);
    } else {
        RCOMMM1B1B(r);
        RCOMMM2B1B(r);
    }
    r.showBoardFault(boardFaultText(deviceValues().board));
    const bool weighUp = startsWith(settings().CMIXTYPE, "1");
    for (int n = 1; n <= kRunSlots && !m_storeFailed; ++n) {
        weighUp ? RCOMM1(r, *this, n) : RCOMM2(r, *this, n);
        showDeviceFaults(n);
    }
    if (m_storeFailed) return;  // the run stops; nothing more is weighed
    // The end test: every slot has finished every batch and the mixers too.
    if (r.allSlotsAtLeast({r.NBATTOT, 0}) && r.NMIXBAT2 >= r.NBATTOT) {
        r.LEXIT = true;
        m_finished = true;
    }
}

void MixingRun::stop() {
    if (m_state) m_state->LEXIT = true;
}

bool MixingRun::exitAllowed() const { return !m_state || m_state->LEXIT; }

// A slot that takes part names its indicator's fault in its status, and
// shows the sequence's text again once the indicator answers soundly.
void MixingRun::showDeviceFaults(int n) {
    if (!m_state) return;
    RunState& r = *m_state;
    r.showSlotFault(n, r.slot(n).CMTARGET > 0 || r.slotFaultShown(n) ? slotFaultText(deviceValues().slots[n]) : "");
}

// ---- closing a slot's batch -------------------------------------------------

bool MixingRun::startDelivery(int n, double expected) {
    SlotState& s = m_state->slot(n);
    if (s.delivering) return true;
    if (m_storeFailed) return false;
    const int b = s.CMBATCH + 1;
    const std::string which = "slot " + std::to_string(n) + " batch " + std::to_string(b);
    if (!m_journal.begin(n, b)) {
        storeFailure(which + ": the delivery could not be noted", m_journal.path());
        return false;
    }
    if (!writeBatchRecord(n, b, expected)) {
        storeFailure(which + ": " + plainNumber(expected) + " kg not stored", "BATCHING");
        return false;
    }
    s.delivering = true;
    return true;
}

void MixingRun::closeSlotBatch(int n, double delivered, double error) {
    RunState& r = *m_state;
    const int b = r.slot(n).CMBATCH + 1;
    const std::string which = "slot " + std::to_string(n) + " batch " + std::to_string(b);
    if (!writeBatchRecord(n, b, delivered)) {
        storeFailure(which + ": " + plainNumber(delivered) + " kg not stored", "BATCHING");
        return;
    }
    r.slot(n).delivering = false;
    if (!m_journal.end(n)) {
        storeFailure(which + ": the delivery's end could not be noted", m_journal.path());
        return;
    }
    r.slot(n).CMBATCH = b;
    if (m_observer) m_observer->batchRecorded(n, b, delivered, r.slot(n).CMTARGET);
    if (automaticCompensation() && !compensate(n, error)) {
        storeFailure("slot " + std::to_string(n) + ": compensation not stored", "FORMULA");
        return;
    }
    // The line is finished when the last slot of the run has recorded the
    // last batch: finished earlier, a stop or a crash before the others had
    // discharged would leave their material unrecorded and the line refused.
    if (b == r.NBATTOT && r.allSlotsAtLeast({r.NBATTOT, 0}) && textOf(table("DETAIL"), "STAT") != "2") {
        if (!finishLine()) {
            storeFailure("the line's finish not stored", "DETAIL");
            return;
        }
    } else {
        TARGETCHK(b + 1, n);
    }
    workAreas().select("BATCHING");
}

// A record that could not be written: the handler hears what was lost, and
// the run stops with its clean-up instead of weighing on as if it were stored.
void MixingRun::storeFailure(const std::string& what, const std::string& tableName) {
    m_storeFailed = true;
    if (m_state) m_state->LEXIT = true;
    ErrorRecord e;
    e.genCode = gen::kWrite;
    e.subsystem = "MIXPROC";
    e.description = what + "; the run stops";
    e.fileName = tableName;
    e.operation = "closing a slot's batch";
    e.canDefault = true;
    raiseError(e);
    workAreas().select("BATCHING");
}

bool MixingRun::appendMissingBatch(int b) {
    return production::appendRecord(table("BATCHING"), {{"DATE", dayClock().today()},
                                                        {"TIME", timeText(dayClock().seconds())},
                                                        {"DOC_DATE", m_docDate},
                                                        {"INDENT", m_indent},
                                                        {"INDENT2", m_indent2},
                                                        {"ITEM", ZERO(b, kItemWidth)},
                                                        {"STAT", "2"}});
}

bool MixingRun::writeBatchRecord(int n, int b, double delivered) {
    xbase::Table* batching = table("BATCHING");
    workAreas().select("BATCHING");
    if (!batching->seek(batchKey(b)) && (!appendMissingBatch(b) || !batching->seek(batchKey(b)))) return false;
    return production::writeCurrent(batching, {{slotField("ACTUAL", n), delivered},
                                               {slotField("TARGET", n), m_state->slot(n).CMTARGET},
                                               {"DATE", dayClock().today()},
                                               {"TIME", timeText(dayClock().seconds())},
                                               {"STAT", "2"}});
}

double compensatedAdjustment(const SlotState& s, double error) {
    const double t = s.CMTARGET;
    const double before = s.CMFAST > 0 ? std::max(t - s.CMFAST, 0.0) : s.CMBIG > 0 ? std::max(t - s.CMBIG, 0.0) : 0.0;
    double adj = s.CMADJ + error / 2;
    if (error < 0) adj = std::min(adj, s.CMADJ);  // more than the target: F never rises
    if (error > 0) adj = std::max(adj, s.CMADJ);  // less than the target: F never falls
    const double highest = s.CMSLOW;              // F = T
    const double lowest = before - t + s.CMSLOW;  // F = the cut-off of the stage before
    if (adj > highest) adj = highest;
    if (adj < lowest) adj = lowest;
    return adj;
}

// The slot's compensation follows the batch; the formula keeps the
// compensation of every slot for the next run.
bool MixingRun::compensate(int n, double error) {
    SlotState& s = m_state->slot(n);
    s.CMADJ = compensatedAdjustment(s, error);
    xbase::Table* formula = table("FORMULA");
    workAreas().select("FORMULA");
    if (!formula->seek(m_formulaCode)) return true;  // no formula record to keep it in
    FieldValues fields;
    for (int j = 1; j <= kRunSlots; ++j) fields.emplace_back(slotField("ADJUST", j), m_state->slot(j).CMADJ);
    return production::writeCurrent(formula, fields);
}

bool MixingRun::finishLine() {
    xbase::Table* detail = table("DETAIL");
    workAreas().select("DETAIL");
    detail->goTo(m_detailRecord);
    return production::writeCurrent(detail, {{"STAT", "2"}});
}

// ---- the end ----------------------------------------------------------------

void MixingRun::cleanUp() {
    MP_CALL_LEVEL("PROCBRK");
    if (!m_state) return;
    m_ending.reset();
    clearPlant();
    if (m_observer) m_observer->runEnded(m_finished);
    m_state.reset();
}

// Set-points of the slots that still have a target cleared (at most 8
// rounds), all outputs off, the serial line closed. Run by the clean-up, and
// by the error handler before the program ends in the middle of a run.
void MixingRun::clearPlant() {
    if (!m_state || !m_lineOpen) return;
    RunState& r = *m_state;
    {
        for (int n = 1; n <= kRunSlots; ++n) r.slot(n).LFINISH = false;
        for (int round = 0; round < kCleanUpRounds; ++round) {
            bool allDone = true;
            for (int n = 1; n <= kRunSlots; ++n) {
                SlotState& s = r.slot(n);
                if (s.LFINISH) continue;
                s.LFINISH = s.CMTARGET <= 0 || HP_COMM(n, hp::kSetPointsUp, 0, 0, 0, 0);
                allDone = allDone && s.LFINISH;
            }
            if (allDone) break;
        }
        IOCONTROL('C');
        closeLine();
        m_lineOpen = false;
    }
}

// ---- driving the run --------------------------------------------------------

long TickLoop::run(MixingRun& run, const std::function<bool()>& stopPressed,
                   const std::function<void()>& afterTick) {
    long ticks = 0;
    while (!run.exitAllowed()) {
        m_clock.pause(m_period);  // the timer's period; it is stopped during the tick
        if (stopPressed && stopPressed()) {
            run.stop();
            break;
        }
        run.tick();
        ++ticks;
        if (afterTick) afterTick();
    }
    return ticks;
}

bool tickPeriodOutOfRange() {
    const double ms = numberOf(settings().CTIMER);
    return ms < kMinTickMs || ms > kMaxTickMs;
}

double tickPeriodSeconds() {
    return (tickPeriodOutOfRange() ? kDefaultTickMs : numberOf(settings().CTIMER)) / 1000.0;
}

RunStart MIXPROC(RunDisplay& display) {
    MixingRun run(&display);
    const RunStart start = run.setUp();
    if (start != RunStart::Running) return start;
    display.show(run);
    run.cleanUp();
    return start;
}

}  // namespace mp
