// Replies that are not the indicator's sound answer to the command, from a
// scripted peer on a real pseudo-terminal: the port, the line's discarding of
// waiting bytes and the reply checks together. None of them may become a
// weight; a sound reply always does.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "devices/device_state.h"
#include "devices/indicator.h"
#include "devices/link.h"
#include "platform/serial/pseudo_terminal.h"
#include "settings/settings.h"

namespace mp {
namespace {

// The simulator's reply layout: address, weight, status, the command letter,
// cut-off and frame count, then the sum of the bytes before it and CR LF.
std::string soundReply(int address, const std::string& weight) {
    std::string r = std::string(1, '\x02') + static_cast<char>(address) + weight + "S0R0000000012";
    unsigned sum = 0;
    for (char c : r) sum += static_cast<unsigned char>(c);
    return r + static_cast<char>(sum % 256) + "\r\n";
}

struct PeerCase {
    const char* what;
    std::string before;  // bytes the peer sends before the command arrives
    std::string reply;   // bytes it sends as the answer
    bool soundWithoutSum, soundWithSum;
};

std::string digitChanged() {
    std::string r = soundReply(1, " 0002000");
    r[6] = '9';  // 200.0 kg becomes 290.0 kg on the line
    return r;
}

class ReplyCheckPtyTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.create());
        m_ini = "/tmp/mixplant-replycheck-" + std::to_string(getpid()) + ".ini";
        std::ofstream(m_ini, std::ios::binary) << "[Comm]\r\nScale=1:9600,N,8,1\r\nI/O=01234578\r\nCOM1="
                                               << m_pty.slavePath() << "\r\nReplySum=" << (GetParam() ? 1 : 0)
                                               << "\r\n";
        defaultSettings(settings());
        settings().VARFILE = m_ini;
        ASSERT_TRUE(COPEN());
        ASSERT_EQ(serialLine().replyChecks().checksum, GetParam());
        ASSERT_TRUE(serialLine().replyChecks().address);
    }
    void TearDown() override {
        closeLine();
        std::remove(m_ini.c_str());
    }

    void send(const std::string& bytes) {
        ASSERT_EQ(::write(m_pty.masterFd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The peer: waits for a whole command (ending in CR LF), then answers.
    void answerNextCommand(const std::string& reply) {
        std::string heard;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (heard.size() < 2 || heard.compare(heard.size() - 2, 2, "\r\n") != 0) {
            if (std::chrono::steady_clock::now() > until) return;
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(m_pty.masterFd(), buf, sizeof buf);
            if (n > 0) heard.append(buf, static_cast<size_t>(n));
        }
        send(reply);
    }

    PseudoTerminal m_pty;
    std::string m_ini;
    DeviceValuesScope m_values;
};

TEST_P(ReplyCheckPtyTest, OnlyASoundReplyBecomesAWeight) {
    const PeerCase cases[] = {
        {"sound reply", "", soundReply(1, " 0002000"), true, true},
        {"a weight digit changed on the line", "", digitChanged(), true, false},
        {"CR LF inside the weight field", "", soundReply(1, " 00\r\n200"), false, false},
        {"a stray STX and a piece of an earlier frame before the reply", "",
         std::string("\x02\x01 00", 5) + soundReply(1, " 0002000"), false, false},
        {"another indicator's address", "", soundReply(3, " 0002000"), false, false},
        {"a late reply of another indicator waiting on the line", soundReply(3, " 0001985"),
         soundReply(1, " 0002000"), true, true},
        {"stray bytes waiting on the line", std::string("\x02XXXX", 5), soundReply(1, " 0002000"), true, true},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.what);
        deviceValues().CMACTUAL[0] = -1;
        if (!c.before.empty()) {
            send(c.before);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // it has arrived before the command
        }
        std::thread peer([&] { answerNextCommand(c.reply); });
        const bool ok = HP_COMM(1, hp::kRead);
        peer.join();
        const bool expected = GetParam() ? c.soundWithSum : c.soundWithoutSum;
        EXPECT_EQ(ok, expected);
        if (!expected) {
            EXPECT_EQ(deviceValues().CMACTUAL[0], -1);  // nothing was taken for a weight
        } else if (std::string(c.what) != "a weight digit changed on the line") {
            EXPECT_DOUBLE_EQ(deviceValues().CMACTUAL[0], 200.0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        serialLine().discardWaiting();  // what a refused reply left behind
    }
}

INSTANTIATE_TEST_SUITE_P(SumCheck, ReplyCheckPtyTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

}  // namespace
}  // namespace mp
