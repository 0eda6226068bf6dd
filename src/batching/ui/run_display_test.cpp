// The run display over the plant simulator in process on the virtual clock:
// the labels follow the run, the display refuses to close while the run
// goes, "หยุด" stops it with its clean-up, the display closes by itself when
// the line is done, the refusals keep it shut, and a silent indicator leaves
// the window answering while the run's thread waits for it.

// The run's headers before Qt's: the devices name a member "slots", a Qt keyword.
#include "batching/mixing_run.h"
#include "devices/device_state.h"
#include "devices/link.h"

#include "batching/ui/run_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "batching/mixing_run.h"
#include "data/helpers.h"
#include "data/test_site.h"
#include "devices/link.h"
#include "platform/qtkit/testing.h"
#include "platform/qtkit/text.h"
#include "platform/runtime/cp874.h"
#include "sim/plant_model.h"
#include "sim/simulated_port.h"

namespace mp {
namespace {

const char* kOrder = "20260314080000A000000001";
const char* kLine = "20260314080000B000000001";

// The display's sampler and the run's thread in step: while `lockstep` holds,
// every wait of the port lets the interface thread sample the labels once
// before the run goes on (at most 200 ms), so the sampler sees the run's
// states however the machine schedules the two threads.
struct Lockstep {
    std::atomic<bool> on{false};
    std::atomic<long> samples{0};
    void awaitSample() {
        if (!on) return;
        const long seen = samples;
        for (int i = 0; i < 200 && on && samples == seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// A simulated port whose waits for a silent device also take real time (a
// quarter of the plant's), as a real line does; `inSilentWait` holds while
// the run's thread sits in such a wait.
class RealTimePort : public SerialPort {
public:
    RealTimePort(std::unique_ptr<SerialPort> inner, VirtualDayClock& clock, std::atomic<bool>& inSilentWait,
                 Lockstep& step)
        : m_inner(std::move(inner)), m_clock(clock), m_inSilentWait(inSilentWait), m_step(step) {}
    bool open(const std::string& name) override { return m_inner->open(name); }
    bool configure(const LineSettings& s) override { return m_inner->configure(s); }
    size_t write(std::string_view bytes) override { return m_inner->write(bytes); }
    size_t read(char* buffer, size_t capacity) override { return m_inner->read(buffer, capacity); }
    int takeErrors() override { return m_inner->takeErrors(); }
    void waitForInput(double seconds) override {
        const double t0 = m_clock.seconds();
        m_inner->waitForInput(seconds);
        const double waited = m_clock.seconds() - t0;
        m_step.awaitSample();
        if (waited < 1.0) return;
        m_inSilentWait = true;
        std::this_thread::sleep_for(std::chrono::duration<double>(waited / 4));
        m_inSilentWait = false;
    }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }

private:
    std::unique_ptr<SerialPort> m_inner;
    VirtualDayClock& m_clock;
    std::atomic<bool>& m_inSilentWait;
    Lockstep& m_step;
};

// What the display's labels showed, sampled by the interface thread as
// often as its event loop runs.
struct Seen {
    std::set<QString> status1, mixer1, information;
    double heaviest1 = 0;
    int closeRefusals = 0;
    int answeredInSilentWait = 0;
};

class RunDisplayTest : public testing::SiteTest {
protected:
    void SetUp() override {
        mp::testing::testApp();
        SiteTest::SetUp();
        settings().CMPORT = "012345678";
        settings().CTIMER = "100";
        settings().CHLINE = T("บริษัท ทดสอบ");
        for (const char* alias : {"FORMULA", "DETAIL", "BATCHING"}) ASSERT_TRUE(openTable(*findTable(alias)));
    }
    void TearDown() override {
        setRunDialogWatcher({});
        closeLine();
        SiteTest::TearDown();
    }

    static sim::PlantConfig plantConfig() {
        sim::PlantConfig c;
        c.addresses = "012345678";
        return c;
    }
    // A line of `batches` batches of 500, 300 and 200 kg in slots 1-3 of
    // formula F1 (mixing 5 s, discharge 3 s); `weighed` of them with weights,
    // the line's STAT `stat`.
    void addLine(int batches, int weighed = 0, const char* stat = " ") {
        FieldValues f = {{"CODE", "F1"}, {"NAME", "MIX A"}, {"CAPACITY", 2000.0}, {"TIME", 5.0}, {"DISCHARGE", 3.0}};
        for (int n : {1, 2, 3}) {
            const std::string k = std::to_string(n);
            f.insert(f.end(), {{"BIG" + k, 150.0}, {"FAST" + k, 50.0}, {"SLOW" + k, 2.0}, {"AGG" + k, "M" + k}});
        }
        ASSERT_TRUE(appendRecord("FORMULA", f));
        FieldValues d = {{"INDENT", kOrder}, {"INDENT2", kLine}, {"FORMULA", "F1"}, {"STAT", stat},
                         {"DOC_DATE", Date::fromYmd(2026, 3, 14)}};
        for (int n = 1; n <= 3; ++n) d.emplace_back("AGG" + std::to_string(n), "M" + std::to_string(n));
        ASSERT_TRUE(appendRecord("DETAIL", d));
        for (int b = 1; b <= batches; ++b) {
            FieldValues r = {{"INDENT", kOrder}, {"INDENT2", kLine}, {"ITEM", ZERO(double(b), 4)},
                             {"STAT", b <= weighed ? "2" : "0"}};
            for (const auto& [n, t] : std::map<int, double>{{1, 500}, {2, 300}, {3, 200}}) {
                r.emplace_back("TARGET" + std::to_string(n), t);
                if (b <= weighed) r.emplace_back("ACTUAL" + std::to_string(n), t);
            }
            ASSERT_TRUE(appendRecord("BATCHING", r));
        }
        workAreas().select("DETAIL");
        workAreas().current()->goTop();
    }
    double batchValue(int batch, const char* field) {
        xbase::Table* t = workAreas().table("BATCHING");
        if (!t->seek(std::string(kOrder) + kLine + ZERO(batch, 4))) return -1;
        return t->value(field).number();
    }
    std::string lineStat() {
        xbase::Table* t = workAreas().table("DETAIL");
        t->goTop();
        return t->value("STAT").text();
    }

    // Runs the display; while it stands, samples its labels every event-loop
    // turn, tries to close it (close box and Escape) and hands it to `also`
    // (true: "หยุด" has been pressed there). Returns what was seen.
    Seen runDisplay(const std::function<bool(RunDialog&, const Seen&)>& also = {}) {
        Seen seen;
        m_opened = false;
        setRunDialogWatcher([&](RunDialog& d) {
            m_opened = true;
            m_step.on = true;
            auto* sampler = new QTimer(&d);
            bool stopped = false;
            QObject::connect(sampler, &QTimer::timeout, &d, [&, sampler, dp = &d] {
                RunDialog& dlg = *dp;
                if (dlg.exitAllowed()) {
                    m_step.on = false;
                    return sampler->stop();
                }
                seen.status1.insert(dlg.statusLabel(1)->text());
                seen.mixer1.insert(dlg.mixerLabel(1)->text());
                seen.information.insert(dlg.informationLabel()->text());
                seen.heaviest1 = std::max(seen.heaviest1, dlg.weightLabel(1)->text().toDouble());
                if (m_inSilentWait) ++seen.answeredInSilentWait;
                dlg.close();
                QTest::keyClick(&dlg, Qt::Key_Escape);
                if (dlg.isVisible() && !dlg.exitAllowed()) ++seen.closeRefusals;
                if (!stopped && also) stopped = also(dlg, seen);
                ++m_step.samples;
            });
            sampler->start(0);
        });
        runMixingDisplay(nullptr, QApplication::font());
        m_step.on = false;
        return seen;
    }

    sim::PlantModel plant{plantConfig()};
    sim::SimulatedSerialPort* port = nullptr;
    std::atomic<bool> m_inSilentWait{false};
    Lockstep m_step;
    ScopedSerialPortFactory m_ports{[this] {
        return std::make_unique<RealTimePort>(sim::portFactory(plant, m_clock, &port)(), m_clock, m_inSilentWait,
                                              m_step);
    }};
    bool m_opened = false;
};

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

TEST_F(RunDisplayTest, LabelsFollowTheRunAndTheDisplayClosesByItselfAtTheEnd) {
    addLine(3);
    const Seen seen = runDisplay();
    EXPECT_TRUE(m_opened);
    EXPECT_GT(seen.closeRefusals, 0);
    EXPECT_TRUE(seen.status1.count("START") || seen.status1.count("STOP") || seen.status1.count("DISCHARGE"));
    EXPECT_GT(seen.heaviest1, 400);
    EXPECT_TRUE(seen.mixer1.count(u("รอการผสม")));
    bool dispatched = false;
    for (const QString& s : seen.information) dispatched |= s.startsWith("F1:MIX A Batch#") && s.endsWith("/3");
    EXPECT_TRUE(dispatched);
    for (int b = 1; b <= 3; ++b) EXPECT_NEAR(batchValue(b, "ACTUAL1"), 500, 8) << "batch " << b;
    EXPECT_EQ(lineStat(), "2");
    EXPECT_FALSE(serialLine().isOpen());
    EXPECT_EQ(plant.outputs(), std::string(16, '0'));
}

// "หยุด" pressed once slot 1 weighs: the run stops between ticks, its
// clean-up clears the set-points and outputs and closes the line, and the
// display closes; the line is not finished.
TEST_F(RunDisplayTest, StopRunsTheCleanUpAndClosesTheDisplay) {
    addLine(12);  // long enough that the run is still going when the sampler sees slot 1 weigh
    const Seen seen = runDisplay([](RunDialog& d, const Seen& s) {
        if (s.heaviest1 < 100) return false;
        QTest::mouseClick(d.stopButton(), Qt::LeftButton);
        return true;
    });
    EXPECT_GT(seen.closeRefusals, 0);
    EXPECT_NE(lineStat(), "2");
    EXPECT_EQ(batchValue(12, "ACTUAL1"), 0);
    EXPECT_FALSE(plant.feeding(1));
    EXPECT_EQ(plant.outputs(), std::string(16, '0'));
    EXPECT_FALSE(serialLine().isOpen());
}

// An indicator that stops answering: every exchange with it waits, on the
// run's thread, while the window goes on answering; "หยุด" pressed during
// such a wait stops the run.
TEST_F(RunDisplayTest, ASilentIndicatorLeavesTheWindowAnswering) {
    addLine(3);
    sim::Fault silent;
    silent.silent = true;
    plant.setIndicatorFault(3, silent);
    const Seen seen = runDisplay([this](RunDialog& d, const Seen& s) {
        if (!m_inSilentWait || s.answeredInSilentWait < 3) return false;
        QTest::mouseClick(d.stopButton(), Qt::LeftButton);
        return true;
    });
    EXPECT_GE(seen.answeredInSilentWait, 3);
    EXPECT_NE(lineStat(), "2");
    EXPECT_EQ(plant.outputs(), std::string(16, '0'));
}

struct RefusalCase {
    const char* name;
    int weighed;
    const char* stat;
    const char* message;
};

class RunRefusalTest : public RunDisplayTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RunRefusalTest, TheDisplayDoesNotOpen) {
    const RefusalCase& c = GetParam();
    addLine(2, c.weighed, c.stat);
    runDisplay();
    EXPECT_FALSE(m_opened);
    ASSERT_FALSE(m_operator.calls.empty());
    EXPECT_EQ(m_operator.calls.back().text, T(c.message));
    EXPECT_FALSE(serialLine().isOpen());
}

INSTANTIATE_TEST_SUITE_P(Refusals, RunRefusalTest,
                         ::testing::Values(RefusalCase{"Finished", 2, "2", "ข้อมูลนี้สั่งทำการผสมครบแล้ว !"},
                                           RefusalCase{"EveryBatchWeighed", 2, " ", "Batching data not found !"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mp
