// The run display's interface thread while the run waits on a silent
// indicator: the plant simulator in process, its waits taking real time as
// a real line's do, indicator 4 silent from the start.
//   bench_run_display [seconds]
// Prints the longest time the interface thread did not answer (the gap
// between two turns of its event loop, less the 5 ms timer it runs on) and
// the processor time the program used per second while the run waited.

#include <time.h>
#include <unistd.h>

// The run's headers before Qt's: the devices name a member "slots", a Qt keyword.
#include "batching/mixing_run.h"
#include "devices/device_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "batching/ui/run_display.h"
#include "data/helpers.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/error.h"
#include "settings/settings.h"
#include "sim/plant_model.h"
#include "sim/simulated_port.h"

namespace {

using namespace mp;

double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Every wait of the simulated port also takes its time for real, until the
// measuring is over (the clean-up then runs on plant time only).
class RealTimePort : public SerialPort {
public:
    RealTimePort(std::unique_ptr<SerialPort> inner, VirtualDayClock& clock, std::atomic<bool>& realTime)
        : m_inner(std::move(inner)), m_clock(clock), m_realTime(realTime) {}
    bool open(const std::string& d) override { return m_inner->open(d); }
    bool configure(const LineSettings& s) override { return m_inner->configure(s); }
    size_t write(std::string_view b) override { return m_inner->write(b); }
    size_t read(char* b, size_t c) override { return m_inner->read(b, c); }
    int takeErrors() override { return m_inner->takeErrors(); }
    void waitForInput(double s) override {
        const double t0 = m_clock.seconds();
        m_inner->waitForInput(s);
        if (m_realTime) std::this_thread::sleep_for(std::chrono::duration<double>(m_clock.seconds() - t0));
    }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }

private:
    std::unique_ptr<SerialPort> m_inner;
    VirtualDayClock& m_clock;
    std::atomic<bool>& m_realTime;
};

const char* kOrder = "BENCHORDER00000000000001";

// A planned line of 20 batches in all eight slots; DETAIL stands on it.
void makeLine() {
    FieldValues f = {{"CODE", "B8"}, {"NAME", "BENCH"}, {"CAPACITY", 4000.0}, {"TIME", 5.0}, {"DISCHARGE", 3.0}};
    for (int n = 1; n <= 8; ++n) {
        const std::string k = std::to_string(n);
        f.insert(f.end(), {{"BIG" + k, 60.0}, {"FAST" + k, 20.0}, {"SLOW" + k, 0.6}, {"AGG" + k, "M" + k}});
    }
    appendRecord("FORMULA", f);
    const std::string key2 = "BENCHLINE" + ZERO(1, 15);
    FieldValues d = {{"INDENT", kOrder}, {"INDENT2", key2}, {"FORMULA", "B8"}, {"STAT", " "}};
    for (int n = 1; n <= 8; ++n) d.emplace_back("AGG" + std::to_string(n), "M" + std::to_string(n));
    appendRecord("DETAIL", d);
    const uint32_t detailRecord = workAreas().table("DETAIL")->recNo();
    for (int b = 1; b <= 20; ++b) {
        FieldValues r = {{"INDENT", kOrder}, {"INDENT2", key2}, {"ITEM", ZERO(b, 4)}, {"STAT", "0"}};
        for (int n = 1; n <= 8; ++n) r.emplace_back("TARGET" + std::to_string(n), 100.0 + 25 * n);
        appendRecord("BATCHING", r);
    }
    workAreas().select("DETAIL");
    workAreas().current()->goTo(detailRecord);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-run-display-" + std::to_string(getpid()));
    installTableLayer();
    defaultSettings(settings());
    settings().CDRV1 = dir + "/";
    settings().CDRV2 = dir + "/";
    settings().CDRV4 = dir + "/WORK/";
    settings().CMPORT = "012345678";
    RecordingErrorHandler errors;
    ScopedErrorHandler handler(&errors);
    std::string why;
    if (!createSiteFolders(why) || !createPermanentTables()) {
        std::fprintf(stderr, "bench_run_display: cannot make the scratch site in %s: %s\n", dir.c_str(), why.c_str());
        return 1;
    }
    for (const char* alias : {"FORMULA", "DETAIL", "BATCHING"}) openTable(*findTable(alias));
    makeLine();

    VirtualDayClock clock;
    setDayClock(&clock);
    sim::PlantConfig config;
    config.addresses = "012345678";
    sim::PlantModel plant(config);
    sim::Fault silent;
    silent.silent = true;
    plant.setIndicatorFault(4, silent);
    std::atomic<bool> realTime{true};
    ScopedSerialPortFactory ports([&]() -> std::unique_ptr<SerialPort> {
        return std::make_unique<RealTimePort>(std::make_unique<sim::SimulatedSerialPort>(plant, clock), clock,
                                              realTime);
    });

    double longestGap = 0, cpu = 0, wall = 0;
    long turns = 0;
    setRunDialogWatcher([&](RunDialog& d) {
        auto* timer = new QTimer(&d);
        auto* since = new QElapsedTimer;
        since->start();
        const double cpu0 = cpuNow();
        QElapsedTimer* total = new QElapsedTimer;
        total->start();
        QObject::connect(timer, &QTimer::timeout, &d, [&, timer, since, total, cpu0, dp = &d] {
            longestGap = std::max(longestGap, since->nsecsElapsed() / 1e9);
            since->restart();
            ++turns;
            if (total->nsecsElapsed() / 1e9 < seconds) return;
            cpu = cpuNow() - cpu0;
            wall = total->nsecsElapsed() / 1e9;
            timer->stop();
            delete since;
            delete total;
            realTime = false;
            dp->stopButton()->click();
        });
        timer->start(5);
    });
    runMixingDisplay(nullptr, QApplication::font());
    setRunDialogWatcher({});
    workAreas().closeAll();
    setDayClock(nullptr);
    std::filesystem::remove_all(dir);
    if (wall == 0) {
        std::fprintf(stderr, "bench_run_display: the run display did not stand for %.0f s\n", seconds);
        return 1;
    }
    std::printf("run display over %.1f s with indicator 4 silent (each exchange with it waits 2 s):\n", wall);
    std::printf("longest time the interface thread did not answer: %.1f ms (event-loop turns: %ld, timer 5 ms)\n",
                1e3 * std::max(0.0, longestGap - 0.005), turns);
    std::printf("processor time of the program while the run waits: %.1f ms per second (%.2f %%)\n",
                1e3 * cpu / wall, 100 * cpu / wall);
    return 0;
}
