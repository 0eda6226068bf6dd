/*
 * Drives the output board: IOCONTROL changes POUTPUT in the shared device values, packs all
 * sixteen outputs into a six-byte frame for the address taken from CMPORT, sends it and checks the
 * reply against that frame. A valid reply sets PINPUT; every outcome goes to the board's exchange
 * record.
 */
#include "devices/board.h"

#include <cctype>

#include "settings/settings.h"
#include "data/helpers.h"
#include "devices/device_state.h"
#include "devices/link.h"
#include "platform/runtime/error.h"

namespace mp {
namespace {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;

// Only character 0 of CMPORT counts: "01234578" gives address 0, and an empty or non-digit start
// also gives 0.
int boardAddress(std::string_view cmport) {
    if (cmport.empty() || !std::isdigit(static_cast<unsigned char>(cmport[0]))) return 0;
    return cmport[0] - '0';
}
}  // namespace

std::string boardFrame(int address, std::string_view poutput) {
    std::string out(16, '0');
    // A shorter POUTPUT fills from the left, so the missing outputs (the lowest numbers) stay "0";
    // a longer one is cut to 16.
    out.replace(0, poutput.size() < 16 ? poutput.size() : 16, poutput.substr(0, 16));
    std::string frame;
    frame += STX;
    frame += static_cast<char>(address);
    frame += 'W';
    // Characters 9-16 hold outputs 8 down to 1, so that byte goes first, then characters 1-8.
    frame += static_cast<char>(BIN2DEC(std::string_view(out).substr(8, 8)));
    frame += static_cast<char>(BIN2DEC(std::string_view(out).substr(0, 8)));
    frame += ETX;
    return frame;
}

bool boardReplyValid(std::string_view reply) {
    return reply.size() >= 7 && reply[0] == STX && reply[2] == 'W' && reply[6] == ETX;
}

bool boardReplyValid(std::string_view reply, std::string_view frame, const ReplyChecks& checks) {
    if (!boardReplyValid(reply) || frame.size() < 5) return false;
    if (checks.address && reply[1] != frame[1]) return false;
    if (checks.checksum && (reply[3] != frame[3] || reply[4] != frame[4])) return false;
    return true;
}

std::string boardReplyInputs(std::string_view reply) {
    // Reads byte 6 without a length check, so call it only on a reply that passed boardReplyValid.
    return DEC2BIN(static_cast<unsigned char>(reply[5]));
}

void applyBoardMode(std::string& poutput, char mode, int output, int value) {
    if (poutput.size() != 16) poutput.resize(16, '0');
    if (mode == 'C') {
        poutput.assign(16, '0');
    } else if (mode == 'W' && output >= 1 && output <= 16) {
        // Output 1 is the last character (index 15) and output 16 the first; any value other than
        // 1 switches the output off.
        poutput[16 - output] = value == 1 ? '1' : '0';
    }
}

bool IOCONTROL(char mode, int output, int value) {
    MP_CALL_LEVEL("IOCONTROL");
    DeviceValues& dv = deviceValues();
    applyBoardMode(dv.POUTPUT, mode, output, value);
    SerialLine& line = serialLine();
    const std::string frame = boardFrame(boardAddress(settings().CMPORT), dv.POUTPUT);
    line.writeFrame(frame);
    std::string reply = line.boardReply();
    if (!boardReplyValid(reply, frame, line.replyChecks())) {
        // An empty reply counts as Silent; anything else that fails the checks counts as Invalid.
        dv.board.note(reply.empty() ? Exchange::Silent : Exchange::Invalid);
        return false;
    }
    dv.board.note(Exchange::Ok);
    dv.PINPUT = boardReplyInputs(reply);
    return true;
}

}  // namespace mp
