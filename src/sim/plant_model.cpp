/*
 * Simulates the devices behind the serial line: indicators on weigh hoppers, an output/input board
 * and two mixers. receive advances time, rebuilds frames from STX and the command letter's length,
 * and dispatches each frame to the indicator or board handler. Those handlers change hopper or
 * mixer state and build an answer, which schedule shapes by its Fault and queues in m_tx by due
 * time; takeDue releases the answers. advanceTo turns line time into plant time scaled by speed,
 * stepping the physics in kStep slices only while a hopper is busy. Line times passed in must not
 * go backwards; earlier ones are ignored.
 */
#include "sim/plant_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mp::sim {
namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr double kStep = 0.01;       // plant seconds per physics step
// Measured in line time: a partial frame left more than half a second before the next bytes arrive
// is discarded.
constexpr double kStaleFrame = 0.5;  // a half-received frame older than this is dropped
constexpr size_t kHeardKept = 1 << 20;
constexpr double kForever = std::numeric_limits<double>::infinity();

int digitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// Byte sum modulo 256, used both to stamp answers and to check set-point frames.
unsigned char sumOf(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return static_cast<unsigned char>(sum % 256);
}

}  // namespace

// Only indicators listed in the addresses start at startWeight; other hoppers stay at 0.
PlantModel::PlantModel(PlantConfig config) : m_config(std::move(config)) {
    if (m_config.weighOut)
        for (int a = 1; a <= 9; ++a)
            if (hasIndicator(a)) m_hoppers[a].gross = m_config.indicators[a].startWeight;
}

// The search starts at position 1, so the board's digit never counts as an indicator. With
// "01234578", addresses 6 and 9 have no indicator, and address 0 never does.
bool PlantModel::hasIndicator(int address) const {
    return address >= 1 && address <= 9 && m_config.addresses.size() > 1 &&
           m_config.addresses.find(static_cast<char>('0' + address), 1) != std::string::npos;
}

int PlantModel::boardAddress() const {
    return m_config.addresses.empty() ? -1 : digitOf(m_config.addresses[0]);
}

// ---- time ------------------------------------------------------------------

bool PlantModel::busy() const {
    for (const Hopper& h : m_hoppers)
        if (h.stage > 0 || !h.trailing.empty() || h.discharging) return true;
    return false;
}

void PlantModel::advanceTo(double lineTime) {
    // The first call only fixes the origin, so no plant time passes before it.
    if (!m_started) {
        m_started = true;
        m_lineTime = lineTime;
        return;
    }
    if (lineTime <= m_lineTime) return;
    // Converted to plant seconds: two line seconds at speed 10 give 20 plant seconds, which is at
    // most 2000 steps while busy.
    double remaining = (lineTime - m_lineTime) * m_config.speed;
    m_lineTime = lineTime;
    while (remaining > 0) {
        // busy is checked before each step, so once feeding and discharge end, the rest is a
        // single jump of the clock. Settling still elapses, because moving compares the clock with
        // stillSince.
        if (!busy()) {
            m_plantTime += remaining;
            break;
        }
        double dt = std::min(kStep, remaining);
        stepPlant(dt);
        remaining -= dt;
    }
    // Weigh-out hoppers that have run low are filled again while idle, once
    // the program has read the final weight and cleared the set-points.
    for (int a = 1; a <= 9; ++a) {
        Hopper& h = m_hoppers[a];
        const IndicatorConfig& c = m_config.indicators[a];
        // mayRefill is set only by a set-point frame with all cut-offs zero and cleared here, so
        // each clearing allows one refill. The final weight therefore stays readable until then.
        if (c.refillBelow > 0 && h.mayRefill && h.cut[0] == 0 && h.stage == 0 && !h.discharging &&
            h.trailing.empty() && h.gross < c.refillBelow && hasIndicator(a)) {
            h.gross = c.startWeight;
            // Resets the settle timer so the refilled hopper reads as moving for its settle time.
            h.stillSince = m_plantTime;
            h.mayRefill = false;
        }
    }
}

void PlantModel::stepPlant(double dt) {
    for (int a = 1; a <= 9; ++a) stepHopper(a, m_hoppers[a], dt);
    m_plantTime += dt;
}

double PlantModel::stageRate(int address, int stage) const {
    const IndicatorConfig& c = m_config.indicators[address];
    double rate = stage == 1 ? c.largeRate : stage == 2 ? c.mediumRate : stage == 3 ? c.smallRate : 0;
    // In weigh-out mode the rate is negated, so the stage takes material out of the hopper.
    return m_hoppers[address].out ? -rate : rate;
}

void PlantModel::stepHopper(int address, Hopper& h, double dt) {
    const double t0 = m_plantTime, t1 = m_plantTime + dt;
    if (h.stage > 0) h.gross += stageRate(address, h.stage) * dt;
    // A trailing flow counts only for its overlap with [t0, t1]. A flow ending 0.004 s into a 0.01
    // s step adds rate × 0.004.
    for (const Flow& f : h.trailing) h.gross += f.rate * std::max(0.0, std::min(t1, f.until) - t0);
    while (!h.trailing.empty() && h.trailing.front().until <= t1) h.trailing.pop_front();
    if (h.discharging) {
        h.gross -= m_config.indicators[address].dischargeRate * dt;
        if (h.gross <= 0) {
            h.discharging = false;
            h.stillSince = t1;
        }
    }
    if (h.gross < 0) h.gross = 0;  // nothing left to feed out
    // Cut-offs are checked once per step, so a stage can pass its cut-off by up to one step of
    // flow before it closes (1 kg at 100 kg/s).
    chooseStage(address, h);
}

double PlantModel::shownCounts(const Hopper& h) const {
    // Shown counts are round((gross − zero) × factor); for example, 1234.5 kg with a zero of 0 and
    // a factor of 10 gives 12345.
    return std::round((h.gross - h.zero) * m_config.factor);
}

// The indicator runs the coarsest stage whose cut-off is not yet reached and
// stops for good at the final cut-off. A stage that closes leaves its flow in
// the air for the in-flight time.
void PlantModel::chooseStage(int address, Hopper& h) {
    // Nothing to do with no set-points loaded and no stage running.
    if (h.cut[0] == 0 && h.stage == 0) return;
    const double c = shownCounts(h);
    auto reached = [&](long cut) { return h.out ? c <= cut : c >= cut; };
    int next = 0;
    // cut[0] is the final cut-off, cut[2] large and cut[1] medium; a zero large or medium cut-off
    // skips that stage. Example: final 4800, medium 4500, large 3500, shown 4000 gives stage 2.
    if (h.cut[0] != 0 && !reached(h.cut[0])) {
        if (h.cut[2] > 0 && !reached(h.cut[2])) next = 1;
        else if (h.cut[1] > 0 && !reached(h.cut[1])) next = 2;
        else next = 3;
    }
    // Stages only get finer, so a lower number than the running stage is ignored. Only moving to a
    // finer stage or stopping (0) gets past this line.
    if (next == h.stage || (next != 0 && next < h.stage)) return;
    const double inFlight = m_config.indicators[address].inFlight;
    const double now = m_plantTime;
    if (h.stage > 0) h.trailing.push_back({stageRate(address, h.stage), now + inFlight});
    h.stage = next;
    // Clearing the cut-offs keeps the feeding from starting again. Settling counts from when the
    // in-flight material lands.
    if (next == 0) {
        h.stillSince = now + inFlight;
        h.cut[0] = h.cut[1] = h.cut[2] = 0;  // this feeding is done
    }
}

// ---- frames ----------------------------------------------------------------

size_t PlantModel::frameLength(char letter) const {
    // Total frame length in bytes, STX included, by the command letter at index 2; 0 marks an
    // unknown letter.
    switch (letter) {
        case 'R': return 6;
        case 'Z': return 5;
        case 'F': return 6;
        case 'O': return 13;
        case 'S': return 10;
        case 'G':
        case 'g': return 26;
        case 'W': return 6;
        default: return 0;
    }
}

void PlantModel::receive(std::string_view bytes, double lineTime) {
    advanceTo(lineTime);
    if (!m_rx.empty() && lineTime - m_rxSince > kStaleFrame) m_rx.clear();
    if (m_rx.empty()) m_rxSince = lineTime;
    m_rx.append(bytes);
    m_bytesHeard.append(bytes);
    if (m_bytesHeard.size() > kHeardKept) m_bytesHeard.erase(0, m_bytesHeard.size() - kHeardKept);
    for (;;) {
        size_t stx = m_rx.find(STX);
        // Drops everything before the first STX, or all of m_rx when there is none.
        m_rx.erase(0, stx == std::string::npos ? m_rx.size() : stx);
        // STX, address and letter must be present before the length is known.
        if (m_rx.size() < 3) break;
        size_t len = frameLength(m_rx[2]);
        // An unknown letter drops only this STX, so the search resumes at the next one.
        if (len == 0) {
            m_rx.erase(0, 1);
            continue;
        }
        if (m_rx.size() < len) break;
        std::string frame = m_rx.substr(0, len);
        m_rx.erase(0, len);
        handleFrame(frame, lineTime);
    }
    // The stale timer restarts with each arrival that leaves bytes waiting.
    if (!m_rx.empty()) m_rxSince = lineTime;
}

// Swapping hands back the list and leaves the member empty, so each frame is reported once.
std::vector<std::pair<int, char>> PlantModel::takeHeard() {
    std::vector<std::pair<int, char>> heard;
    heard.swap(m_heard);
    return heard;
}

std::vector<std::pair<int, double>> PlantModel::takeDischarges() {
    std::vector<std::pair<int, double>> d;
    d.swap(m_discharges);
    return d;
}

void PlantModel::emptyMixers() {
    for (Mixer& m : m_mixers) m.loaded = false;
}

void PlantModel::handleFrame(const std::string& frame, double lineTime) {
    m_frameBytes = frame.size();
    // The address is the raw byte value, not a digit character: address 1 is byte 0x01.
    int address = static_cast<unsigned char>(frame[1]);
    if (m_heard.size() < 10000) m_heard.emplace_back(address, frame[2]);
    if (frame[2] == 'W') {
        // Board frames are answered only at the board's address and with a closing ETX. Indicator
        // frames need a configured address and a closing CR LF.
        if (address == boardAddress() && frame.back() == ETX) boardCommand(frame, lineTime);
        return;
    }
    if (!hasIndicator(address) || frame.compare(frame.size() - 2, 2, "\r\n") != 0) return;
    if ((frame[2] == 'G' || frame[2] == 'g') &&
        static_cast<unsigned char>(frame[23]) != sumOf(std::string_view(frame).substr(0, 23)))
        return;  // a damaged set-point frame is not obeyed
    indicatorCommand(address, frame, lineTime);
}

void PlantModel::indicatorCommand(int address, const std::string& frame, double lineTime) {
    Hopper& h = m_hoppers[address];
    ++h.frames;
    switch (frame[2]) {
        case 'G':
        case 'g': {
            long cuts[4];
            // Five-digit fields start at byte 3, read in order as final, medium and large
            // cut-offs.
            for (int i = 0; i < 4; ++i) cuts[i] = std::atol(frame.substr(3 + 5 * i, 5).c_str());
            // Closing the running stage here keeps its in-flight material, as a normal cut-off
            // would.
            if (h.stage > 0) {  // a new load while feeding: the old stage closes
                h.trailing.push_back({stageRate(address, h.stage), m_plantTime + m_config.indicators[address].inFlight});
                h.stillSince = m_plantTime + m_config.indicators[address].inFlight;
                h.stage = 0;
            }
            h.out = frame[2] == 'g';
            h.mayRefill = cuts[0] == 0 && cuts[1] == 0 && cuts[2] == 0;
            h.cut[0] = cuts[0];
            h.cut[1] = cuts[1];
            h.cut[2] = cuts[2];
            chooseStage(address, h);
            break;
        }
        case 'Z': h.zero = h.gross; break;
        case 'O': {
            const bool was = h.discharging;
            // The hopper opens if any '1' lies in bytes 3..10 (npos is not below 11) and it holds
            // something. Each opening records the shown kilograms, up to 100000 records.
            h.discharging = frame.find('1', 3) < 11 && h.gross > 0;
            if (h.discharging && !was && m_discharges.size() < 100000)
                m_discharges.emplace_back(address, shownCounts(h) / m_config.factor);
            if (!h.discharging) h.stillSince = std::max(h.stillSince, m_plantTime);
            break;
        }
        default: break;  // 'R', 'F', 'S': answered, nothing else
    }
    // Built after the command took effect, so the answer shows the new state.
    schedule(indicatorAnswer(address, frame[2]), m_config.indicators[address].fault, lineTime);
}

std::string PlantModel::indicatorAnswer(int address, char letter) const {
    const Hopper& h = m_hoppers[address];
    // Clamped so the value fits the sign and seven digits: 12345 becomes " 0012345", -50 becomes
    // "-0000050".
    double counts = std::max(-9999999.0, std::min(9999999.0, shownCounts(h)));
    char weight[16];
    std::snprintf(weight, sizeof weight, "%c%07.0f", counts < 0 ? '-' : ' ', std::fabs(counts));
    char tail[48];
    // The final cut-off is capped at 99999 and the frame count taken modulo 100000, so each field
    // keeps five digits.
    std::snprintf(tail, sizeof tail, "%05ld%05ld", std::min(h.cut[0], 99999L), h.frames % 100000);
    std::string a;
    a += STX;
    a += static_cast<char>(address);
    a += weight;
    a += moving(address) ? 'M' : 'S';
    a += h.discharging ? 'D' : static_cast<char>('0' + h.stage);
    a += letter;
    a += tail;
    a += static_cast<char>(sumOf(a));
    a += "\r\n";
    return a;
}

void PlantModel::boardCommand(const std::string& frame, double lineTime) {
    ++m_boardFrames;
    std::string before = m_outputs;
    // Byte 3 holds outputs 1-8 and byte 4 outputs 9-16, bit 0 first. With low = 0x02, output 2 is
    // on, and m_outputs[14] becomes '1'.
    unsigned char low = static_cast<unsigned char>(frame[3]), high = static_cast<unsigned char>(frame[4]);
    for (int n = 1; n <= 16; ++n) {
        unsigned char byte = n <= 8 ? low : high;
        m_outputs[16 - n] = (byte >> ((n - 1) % 8)) & 1 ? '1' : '0';
    }
    // Compared with the old outputs, because mixers react to edges, not levels.
    updateMixers(before);
    std::string a;
    a += STX;
    a += frame[1];
    a += 'W';
    a += frame[3];
    a += frame[4];
    a += static_cast<char>(inputs());
    a += ETX;
    schedule(a, m_config.boardFault, lineTime);
}

// Mixer m: mixing output 2 or 6, discharge output 3 or 7, end of batch 4 or 8.
void PlantModel::updateMixers(const std::string& before) {
    for (int m = 0; m < 2; ++m) {
        // Mixer 1 uses outputs 2, 3 and 4; mixer 2 uses 6, 7 and 8.
        int mix = m == 0 ? 2 : 6, dis = mix + 1;
        bool mixWas = before[16 - mix] == '1', disWas = before[16 - dis] == '1';
        // A rising mixing output loads the mixer and starts its timer; a falling discharge output
        // empties it.
        if (!mixWas && output(mix)) {
            m_mixers[m].loaded = true;
            m_mixers[m].mixStart = m_plantTime;
        }
        if (disWas && !output(dis)) m_mixers[m].loaded = false;
    }
}

int PlantModel::inputs() const {
    int bits = 0;
    for (int m = 0; m < 2; ++m) {
        int mix = m == 0 ? 2 : 6;
        const Mixer& x = m_mixers[m];
        bool ready = !m_config.mixers[m].neverReady && !x.loaded && !output(mix) && !output(mix + 1) &&
                     !output(mix + 2);
        // Measured in plant time, so speed shortens the wait.
        bool permitted = x.loaded && m_plantTime - x.mixStart >= m_config.mixers[m].dischargeDelay;
        // Mixer 1 uses bits 0 (ready) and 1 (permitted), mixer 2 bits 2 and 3, and the bag bit 4
        // (input 5); both ready with no bag gives 0b00101.
        bits |= (ready ? 1 : 0) << (2 * m);
        bits |= (permitted ? 1 : 0) << (2 * m + 1);
    }
    if (m_config.bagPresent) bits |= 1 << 4;
    return bits;
}

// ---- the answers on the line -----------------------------------------------

void PlantModel::schedule(std::string answer, const Fault& fault, double lineTime) {
    if (fault.silent) return;
    if (fault.corrupt) answer[0] = '?';
    if (fault.shortFrame) {
        bool crlf = answer.size() >= 2 && answer.compare(answer.size() - 2, 2, "\r\n") == 0;
        // Drops the byte before CR LF (the checksum) or the byte before the last byte (the board's
        // inputs byte before ETX).
        answer.erase(answer.size() - (crlf ? 3 : 2), 1);
    }
    // STX plus extra − 1 "X"s, so extra=4 adds four bytes.
    if (fault.extra > 0) answer += STX + std::string(static_cast<size_t>(fault.extra - 1), 'X');
    // Due times are in line time, so late and gap are not scaled by speed.
    double due = lineTime + m_config.answerDelay + fault.late;
    // Each byte takes 10 bits on the line: a 6-byte command plus a 26-byte answer at 9600 baud
    // adds 320/9600 ≈ 0.033 s.
    if (m_config.byteTime && m_baud > 0) due += static_cast<double>(m_frameBytes + answer.size()) * 10.0 / m_baud;
    size_t pieces = static_cast<size_t>(std::max(1, fault.pieces));
    // The piece size rounds up, so 26 bytes in 3 pieces split as 9, 9 and 8; piece i is due at due
    // + i × gap.
    size_t size = (answer.size() + pieces - 1) / pieces;
    for (size_t i = 0, at = 0; at < answer.size(); ++i, at += size) {
        std::pair<double, std::string> piece{due + fault.gap * static_cast<double>(i), answer.substr(at, size)};
        // upper_bound keeps m_tx sorted by due time and places equal times after existing pieces,
        // so same-time bytes keep their order.
        auto pos = std::upper_bound(m_tx.begin(), m_tx.end(), piece.first,
                                    [](double t, const auto& e) { return t < e.first; });
        m_tx.insert(pos, std::move(piece));
    }
}

std::string PlantModel::takeDue(double lineTime) {
    advanceTo(lineTime);
    std::string out;
    // Releases every piece due at or before lineTime.
    while (!m_tx.empty() && m_tx.front().first <= lineTime) {
        out += m_tx.front().second;
        m_tx.pop_front();
    }
    return out;
}

std::optional<double> PlantModel::nextDue() const {
    if (m_tx.empty()) return std::nullopt;
    return m_tx.front().first;
}

void PlantModel::dropPending() {
    // Only the queues are cleared; bytesHeard, heard frames and discharge records stay.
    m_tx.clear();
    m_rx.clear();
}

// ---- looking and steering ----------------------------------------------------

double PlantModel::weight(int address) const {
    if (address < 0 || address > 9) return 0;
    return shownCounts(m_hoppers[address]) / m_config.factor;
}

double PlantModel::contents(int address) const {
    return address >= 0 && address <= 9 ? m_hoppers[address].gross : 0;
}

void PlantModel::setContents(int address, double kilograms) {
    if (address < 0 || address > 9) return;
    m_hoppers[address].gross = kilograms;
    // Resets the settle timer, so the new contents read as moving for the settle time.
    m_hoppers[address].stillSince = m_plantTime;
}

bool PlantModel::moving(int address) const {
    const Hopper& h = m_hoppers[address];
    // Moving while any flow runs or within the settle time after the last flow ended.
    return h.stage > 0 || !h.trailing.empty() || h.discharging ||
           m_plantTime < h.stillSince + m_config.indicators[address].settle;
}

bool PlantModel::feeding(int address) const { return m_hoppers[address].stage > 0; }

bool PlantModel::discharging(int address) const { return m_hoppers[address].discharging; }

void PlantModel::setIndicatorFault(int address, const Fault& fault) {
    if (address >= 0 && address <= 9) m_config.indicators[address].fault = fault;
}

void PlantModel::setBoardFault(const Fault& fault) { m_config.boardFault = fault; }

long PlantModel::framesReceived(int address) const {
    return address >= 0 && address <= 9 ? m_hoppers[address].frames : 0;
}

}  // namespace mp::sim
