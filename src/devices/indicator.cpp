/*
 * Builds, sends and checks the frames for the slots' weight indicators. HP_COMM maps a slot to its
 * address in CMPORT, turns kilograms into indicator counts with the CDFIX factor, and asks
 * indicatorFrame for the frame of the command code. After writing the frame it reads the reply,
 * validates it and stores the reply's weight in CMACTUAL. Every outcome is noted in the slot's
 * exchange record, including a slot without an address and a set-point too large to send; refused
 * set-points are reported through raiseError once per distinct value.
 */
#include "devices/indicator.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "settings/settings.h"
#include "devices/device_state.h"
#include "devices/link.h"
#include "platform/runtime/error.h"
#include "platform/runtime/numtext.h"

namespace mp {
namespace {

constexpr char STX = 0x02;
const char* const kCrLf = "\r\n";

// Zero-pads to at least five digits: 123 gives "00123".
std::string fiveDigits(long counts) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%05ld", counts);
    return buf;
}

// The four set-point fields, or nothing when one does not fit.
std::optional<std::string> setPointFields(const std::array<double, 4>& values, double factor) {
    // Four fields of five digits make 20 characters; one field over kMaxSetPointCounts refuses the
    // whole set. With factor 10, 12.34 kg rounds to 123 counts, giving "00123".
    std::string fields;
    for (double kg : values) {
        long counts = setPointCounts(kg, factor);
        if (counts > kMaxSetPointCounts) return std::nullopt;
        fields += fiveDigits(counts);
    }
    return fields;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A refused set-point is reported once, not on every poll that retries it;
// once a frame of the slot goes out, the next refusal is reported again.
std::array<std::string, 9> g_lastRefused;

// The key is the code with the four counts, so a retry of the same refusal stays silent while a
// different value or code is reported.
void reportRefusedSetPoint(int slot, int code, const std::array<double, 4>& values, double factor) {
    std::string& s_lastReported = g_lastRefused[slot];
    std::string key = std::to_string(code);
    for (double v : values) key += "," + std::to_string(setPointCounts(v, factor));
    if (s_lastReported == key) return;
    s_lastReported = key;
    ErrorRecord e;
    e.genCode = gen::kLimit;
    e.subsystem = "DEVICE";
    e.subCode = slot;
    e.description = "set-point above 99999 indicator counts, not sent";
    e.operation = "HP_COMM";
    e.canDefault = true;  // the slot waits on its step; the run and the plant go on
    e.args = std::vector<Value>{Value(slot), Value(code), Value(values[0]), Value(values[1]),
                                Value(values[2]), Value(values[3])};
    raiseError(e);
}

}  // namespace

std::string SENDCS(std::string_view frame) {
    unsigned sum = 0;
    for (char c : frame) sum += static_cast<unsigned char>(c);
    std::string out(frame);
    // Sum of all bytes modulo 256: bytes adding up to 300 give a checksum byte of 44.
    out += static_cast<char>(sum % 256);
    out += kCrLf;
    return out;
}

int slotAddress(int slot, std::string_view cmport) {
    // Character 0 of CMPORT is the board's address, so slot n reads character n; a missing or
    // non-digit character means no indicator (0).
    if (slot < 1 || slot > 8 || cmport.size() < static_cast<size_t>(slot) + 1) return 0;
    char c = cmport[slot];
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}

long setPointCounts(double kilograms, double factor) {
    // 0.25 kg at factor 10 gives 2.5 counts, which rounds to 3.
    double counts = std::round(kilograms * factor);  // halves away from zero
    if (!(counts > 0)) return 0;                     // negatives (and NaN) to 0
    // Capping at 1e9 keeps the cast within the range of long.
    if (counts > 1e9) return 1000000000L;
    return static_cast<long>(counts);
}

std::optional<std::string> indicatorFrame(int code, int address, const std::array<double, 4>& values,
                                          double factor, std::string_view indicatorType) {
    // Every frame starts with STX and the raw address byte, not its digit character.
    const std::string head = std::string(1, STX) + static_cast<char>(address);
    switch (code) {
        case hp::kRead: return head + "R!" + kCrLf;
        case hp::kSetPointsUp:
        case hp::kSetPointsOut: {
            auto fields = setPointFields(values, factor);
            if (!fields) return std::nullopt;
            return SENDCS(head + (code == hp::kSetPointsUp ? "G" : "g") + *fields);
        }
        case hp::kSetPoint2: {
            long counts = setPointCounts(values[0], factor);
            if (counts > kMaxSetPointCounts) return std::nullopt;
            return head + "S2" + fiveDigits(counts) + kCrLf;
        }
        case hp::kFunction08: return head + "F" + std::string(1, '\x08') + kCrLf;
        case hp::kFunction00: return head + "F" + std::string(1, '\0') + kCrLf;
        case hp::kFunctionFE: return head + "F" + std::string(1, '\xFE') + kCrLf;
        case hp::kDischarge:
            return head + "O" + (startsWith(indicatorType, "HP11") ? "00001000" : "10000000") + kCrLf;
        case hp::kZero: return head + "Z" + kCrLf;
        // An unknown code yields an empty frame: HP_COMM then sends nothing but still reads a
        // reply.
        default: return std::string();
    }
}

bool weightFieldSound(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    int digits = 0, points = 0;
    // Between the sign and the first trailing space only digits and points may appear: " -12.5  "
    // is sound, while "1 2", "1.2.3" and "+" are not.
    for (; i < field.size() && field[i] != ' '; ++i) {
        if (field[i] == '.') ++points;
        else if (std::isdigit(static_cast<unsigned char>(field[i]))) ++digits;
        else return false;
    }
    while (i < field.size() && field[i] == ' ') ++i;
    return i == field.size() && digits > 0 && points <= 1;
}

bool indicatorReplyValid(std::string_view reply) {
    return reply.size() >= kMinIndicatorReply && reply[0] == STX &&
           reply.substr(reply.size() - 2) == kCrLf && weightFieldSound(reply.substr(2, 8));
}

bool indicatorReplyValid(std::string_view reply, int address, const ReplyChecks& checks) {
    if (!indicatorReplyValid(reply)) return false;
    // An address of 0 or below skips the address check.
    if (checks.address && address > 0 && static_cast<unsigned char>(reply[1]) != address) return false;
    if (checks.checksum) {
        // The checksum is the third byte from the end, the sum of every byte before it modulo 256,
        // and CR LF follows it.
        const size_t sumAt = reply.size() - 3;
        unsigned sum = 0;
        for (size_t i = 0; i < sumAt; ++i) sum += static_cast<unsigned char>(reply[i]);
        if (static_cast<unsigned char>(reply[sumAt]) != sum % 256) return false;
    }
    return true;
}

double indicatorReplyWeight(std::string_view reply, double factor) {
    double counts = numberOf(reply.substr(2, 8));
    // A field reading as 12345 counts at factor 10 gives 1234.5 kg.
    return factor == 0 ? 0 : counts / factor;  // a division by zero gives 0
}

double indicatorFactor() { return numberOf(settings().CDFIX); }

bool HP_COMM(int slot, int code, double v1, double v2, double v3, double v4, bool refresh) {
    MP_CALL_LEVEL("HP_COMM");
    const Settings& s = settings();
    if (slot < 1 || slot > 8) return false;
    ExchangeRecord& outcome = deviceValues().slots[slot];
    int address = slotAddress(slot, s.CMPORT);
    if (address == 0) {
        outcome.note(Exchange::NoIndicator);
        return false;
    }
    const std::array<double, 4> values{v1, v2, v3, v4};
    double factor = indicatorFactor();
    auto frame = indicatorFrame(code, address, values, factor, s.CINDIC);
    if (!frame) {
        outcome.note(Exchange::SetPointRefused);
        reportRefusedSetPoint(slot, code, values, factor);
        return false;
    }
    // A frame is going out, so the next refusal for this slot is reported again.
    g_lastRefused[slot].clear();
    SerialLine& line = serialLine();
    if (!frame->empty()) line.writeFrame(*frame);
    std::string reply = line.indicatorReply();
    if (!indicatorReplyValid(reply, address, line.replyChecks())) {
        outcome.note(reply.empty() ? Exchange::Silent : Exchange::Invalid);
        return false;
    }
    outcome.note(Exchange::Ok);
    double kg = indicatorReplyWeight(reply, factor);
    // CMACTUAL changes only on a valid reply; a failed exchange keeps the previous weight.
    deviceValues().CMACTUAL[slot - 1] = kg;
    if (refresh && deviceObserver()) deviceObserver()->weightShown(slot, kg);
    return true;
}

}  // namespace mp
