/*
 * Holds the live state of the run slots and mixers and publishes their fields by name through the
 * process-wide Publics registry. Each slot or mixer field becomes an array whose subscripts start
 * at 1, and the whole counters become single numbers. The registrations are kept in m_names. The
 * slot messages and the information line each keep two texts: the sequence text, always
 * remembered, and a fault that, while set, is shown in its place; clearing the fault brings the
 * sequence text back. The observer, when set, is told when a slot, mixer or the information line
 * may have changed.
 */
#include "batching/run_state.h"

#include <cmath>
#include <memory>
#include <utility>

namespace mp {
namespace {

Value toValue(const std::string& s) { return Value(s); }
Value toValue(double d) { return Value(d); }
Value toValue(int i) { return Value(i); }
Value toValue(bool b) { return Value(b); }

bool fromValue(const Value& v, std::string& out) { return v.isText() ? (out = v.text(), true) : false; }
bool fromValue(const Value& v, double& out) { return v.isNumber() ? (out = v.number(), true) : false; }
bool fromValue(const Value& v, bool& out) { return v.isLogical() ? (out = v.logical(), true) : false; }
// Whole numbers (steps, batch counts): a number, its fraction dropped.
bool fromValue(const Value& v, int& out) {
    if (!v.isNumber()) return false;
    out = static_cast<int>(std::trunc(v.number()));
    return true;
}

// One field of every element of an array of structures (slots or mixers),
// seen as a process-wide array with subscripts from 1. Element 0 of the
// structures is unused.
template <class Element, class T, size_t N>
class FieldArrayBinding : public Binding {
public:
    FieldArrayBinding(std::array<Element, N>& items, T Element::*field) : m_items(items), m_field(field) {}
    Value get() const override {
        Value::Array a;
        // Elements 1 to N-1 become array positions 0 to N-2.
        for (size_t i = 1; i < N; ++i) a.push_back(toValue(m_items[i].*m_field));
        return Value::array(std::move(a));
    }
    bool set(const Value& v) override {
        // The array must have exactly N-1 elements. All of them are converted into `taken` before
        // any is stored, so one bad element leaves every field as it was.
        if (!v.isArray() || v.elements().size() != N - 1) return false;
        std::array<T, N> taken;
        for (size_t i = 1; i < N; ++i)
            if (!fromValue(v.elements()[i - 1], taken[i])) return false;
        for (size_t i = 1; i < N; ++i) m_items[i].*m_field = taken[i];
        return true;
    }
    bool isArray() const override { return true; }
    size_t size() const override { return N - 1; }
    std::optional<Value> getAt(size_t i) const override {
        // Subscript 0 and N are out of range and give no value.
        if (i < 1 || i >= N) return std::nullopt;
        return toValue(m_items[i].*m_field);
    }
    // fromValue writes only on success, so a value of the wrong kind leaves the field unchanged.
    bool setAt(size_t i, const Value& v) override { return i >= 1 && i < N && fromValue(v, m_items[i].*m_field); }

private:
    std::array<Element, N>& m_items;
    T Element::*m_field;
};

template <class Element, class T, size_t N>
Publics::Registration bindField(std::string_view name, std::array<Element, N>& items, T Element::*field) {
    return Publics::instance().add(name, std::make_unique<FieldArrayBinding<Element, T, N>>(items, field));
}

Publics::Registration bindWhole(std::string_view name, int& state) {
    // Reads give the number as it stands; writes go through the int fromValue, so an assigned 3.7
    // is stored as 3.
    return Publics::instance().bindFunctions(
        name, [&state] { return Value(state); }, [&state](const Value& v) { return fromValue(v, state); });
}

}  // namespace

// Batch decides first and step only breaks ties, so batch 2 step 1 is at least batch 1 step 9.
bool operator>=(Progress a, Progress b) { return a.batch != b.batch ? a.batch > b.batch : a.step >= b.step; }
bool operator<(Progress a, Progress b) { return !(a >= b); }

RunState::RunState() {
    // Only elements 1 to the count are reset; element 0 stays unused.
    for (int n = 1; n <= kRunSlots; ++n) m_slots[n] = SlotState{};
    for (int m = 1; m <= kMixers; ++m) m_mixers[m] = MixerState{};
    registerNames();
}

void RunState::registerNames() {
    m_names.add(bindField("CMAGG", m_slots, &SlotState::CMAGG));
    m_names.add(bindField("CMTARGET", m_slots, &SlotState::CMTARGET));
    m_names.add(bindField("CMMESS", m_slots, &SlotState::CMMESS));
    m_names.add(bindField("CMBIG", m_slots, &SlotState::CMBIG));
    m_names.add(bindField("CMFAST", m_slots, &SlotState::CMFAST));
    m_names.add(bindField("CMSLOW", m_slots, &SlotState::CMSLOW));
    m_names.add(bindField("CMADJ", m_slots, &SlotState::CMADJ));
    m_names.add(bindField("CMFEED", m_slots, &SlotState::CMFEED));
    m_names.add(bindField("CMSTEP", m_slots, &SlotState::CMSTEP));
    m_names.add(bindField("CMBATCH", m_slots, &SlotState::CMBATCH));
    m_names.add(bindField("CMSTART", m_slots, &SlotState::CMSTART));
    m_names.add(bindField("CWAIT", m_slots, &SlotState::CWAIT));
    m_names.add(bindField("LFINISH", m_slots, &SlotState::LFINISH));
    m_names.add(bindField("MIXSTEP", m_mixers, &MixerState::MIXSTEP));
    m_names.add(bindField("LMIXBUSY", m_mixers, &MixerState::LMIXBUSY));
    m_names.add(bindField("CMMIXER", m_mixers, &MixerState::CMMIXER));
    m_names.add(bindField("NWTIME", m_mixers, &MixerState::NWTIME));
    // The five whole counters use bindWhole, so fractions written to them are dropped.
    m_names.add(bindWhole("NBATTOT", NBATTOT));
    m_names.add(bindWhole("NMIX", NMIX));
    m_names.add(bindWhole("NMIXBAT", NMIXBAT));
    m_names.add(bindWhole("NMIXBAT2", NMIXBAT2));
    m_names.add(bindWhole("CMIXNO", CMIXNO));
    m_names.bind("NMTIME", NMTIME);
    m_names.bind("CMINFO", CMINFO);
    m_names.bind("LEXIT", LEXIT);
}

// Slots are numbered from 1 and the device values from 0, so slot 1 reads CMACTUAL[0].
double RunState::actual(int n) const { return deviceValues().CMACTUAL[n - 1]; }

void RunState::setActual(int n, double kilograms) { deviceValues().CMACTUAL[n - 1] = kilograms; }

bool RunState::allSlotsAtLeast(Progress least) const {
    // True only when every slot has reached `least`; the first slot behind it ends the check.
    for (int j = 1; j <= kRunSlots; ++j)
        if (progress(j) < least) return false;
    return true;
}

bool RunState::input(int k) const {
    const std::string& in = deviceValues().PINPUT;
    // Inputs count from the right end of PINPUT: with "0010", input 2 is on and input 1 is off. A
    // k outside 1 to the length is off.
    return k >= 1 && k <= static_cast<int>(in.size()) && in[in.size() - k] == '1';
}

void RunState::setMessage(int n, std::string text) {
    // The sequence text is kept even while a fault is shown, so showSlotFault("") can bring it
    // back.
    m_slots[n].sequenceText = text;
    if (m_slotFault[n]) return;
    m_slots[n].CMMESS = std::move(text);
    // The observer is told even when the text did not change.
    if (m_observer) m_observer->slotChanged(n);
}

void RunState::showSlotFault(int n, const std::string& fault) {
    // An empty fault clears the fault state and shows the sequence text again.
    const std::string& shown = fault.empty() ? m_slots[n].sequenceText : fault;
    m_slotFault[n] = !fault.empty();
    // The observer hears of the change only when the shown text actually differs.
    if (m_slots[n].CMMESS == shown) return;
    m_slots[n].CMMESS = shown;
    if (m_observer) m_observer->slotChanged(n);
}

void RunState::setTarget(int n, double kilograms) {
    const bool changed = m_slots[n].CMTARGET != kilograms;
    m_slots[n].CMTARGET = kilograms;
    // The observer is told only when the target changed.
    if (changed && m_observer) m_observer->slotChanged(n);
}

void RunState::setMixerText(int m, std::string text) {
    m_mixers[m].CMMIXER = std::move(text);
    if (m_observer) m_observer->mixerChanged(m);
}

void RunState::setInformation(std::string text) {
    // Remembered even while a board fault hides it, for showBoardFault("") to restore.
    m_information = text;
    if (m_boardFault) return;
    CMINFO = std::move(text);
    if (m_observer) m_observer->informationChanged();
}

void RunState::showBoardFault(const std::string& fault) {
    // Same pattern as the slot faults: an empty fault returns to the remembered information, and
    // the observer is told only on a real change.
    const std::string& shown = fault.empty() ? m_information : fault;
    m_boardFault = !fault.empty();
    if (CMINFO == shown) return;
    CMINFO = shown;
    if (m_observer) m_observer->informationChanged();
}

}  // namespace mp
