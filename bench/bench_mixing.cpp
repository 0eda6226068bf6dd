// The mixing run's tick on the plant simulator, in process on the virtual
// clock, with the bytes taking their time on the wire at the configured rate
// (CCPORT, 9600 baud by default: each command and its answer delay the answer
// by their bytes x 10 bits / baud, on top of the indicator's 10 ms).
//   bench_mixing [batches]
// Prints what an operator and a plant feel:
//  - the program's own processor time per tick (the simulated port and plant
//    excluded);
//  - the wire time per tick with eight healthy indicators (the serial
//    exchanges of a tick, answer delays included);
//  - the tick period the plant sees: CTIMER plus the tick's own duration;
//  - the longest freeze one silent indicator causes (the longest tick while
//    it is silent: the display cannot repaint during it when ticks run on the
//    window's thread);
//  - the clean-up's time with one dead indicator (stop pressed until the
//    outputs are off).

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "settings/settings.h"
#include "batching/mixing_run.h"
#include "data/helpers.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/error.h"
#include "sim/plant_model.h"
#include "sim/simulated_port.h"

namespace {

using namespace mp;

double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Counts the processor time and the line time spent inside the port.
struct PortMeter {
    double cpu = 0, line = 0;
    long exchanges = 0;
};

class MeteredPort : public SerialPort {
public:
    MeteredPort(std::unique_ptr<SerialPort> inner, PortMeter& meter, VirtualDayClock& clock)
        : m_inner(std::move(inner)), m_meter(meter), m_clock(clock) {}
    bool open(const std::string& d) override { return m_inner->open(d); }
    bool configure(const LineSettings& s) override { return m_inner->configure(s); }
    size_t write(std::string_view b) override {
        ++m_meter.exchanges;
        return measured([&] { return m_inner->write(b); });
    }
    size_t read(char* b, size_t c) override { return measured([&] { return m_inner->read(b, c); }); }
    int takeErrors() override { return m_inner->takeErrors(); }
    void waitForInput(double s) override {
        measured([&] {
            m_inner->waitForInput(s);
            return 0;
        });
    }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }

private:
    template <class F>
    size_t measured(F f) {
        const double c0 = cpuNow(), l0 = sim::lineTimeOf(m_clock);
        const size_t r = f();
        m_meter.cpu += cpuNow() - c0;
        m_meter.line += sim::lineTimeOf(m_clock) - l0;
        return r;
    }
    std::unique_ptr<SerialPort> m_inner;
    PortMeter& m_meter;
    VirtualDayClock& m_clock;
};

const char* kOrder = "BENCHORDER00000000000001";

void makeFormula() {
    FieldValues f = {{"CODE", "B8"}, {"NAME", "BENCH"}, {"CAPACITY", 4000.0}, {"TIME", 5.0}, {"DISCHARGE", 3.0}};
    for (int n = 1; n <= 8; ++n) {
        const std::string k = std::to_string(n);
        f.insert(f.end(), {{"BIG" + k, 60.0}, {"FAST" + k, 20.0}, {"SLOW" + k, 0.6}, {"AGG" + k, "M" + k}});
    }
    appendRecord("FORMULA", f);
}

// A planned line of `batches` batches with all eight slots; DETAIL stands on it.
void makeLine(int line, int batches) {
    const std::string key2 = "BENCHLINE" + ZERO(line, 15);
    FieldValues d = {{"INDENT", kOrder}, {"INDENT2", key2}, {"FORMULA", "B8"}, {"STAT", " "}};
    for (int n = 1; n <= 8; ++n) d.emplace_back("AGG" + std::to_string(n), "M" + std::to_string(n));
    appendRecord("DETAIL", d);
    const uint32_t detailRecord = workAreas().table("DETAIL")->recNo();
    for (int b = 1; b <= batches; ++b) {
        FieldValues r = {{"INDENT", kOrder}, {"INDENT2", key2}, {"ITEM", ZERO(b, 4)}, {"STAT", "0"}};
        for (int n = 1; n <= 8; ++n) r.emplace_back("TARGET" + std::to_string(n), 100.0 + 25 * n);
        appendRecord("BATCHING", r);
    }
    workAreas().select("DETAIL");
    workAreas().current()->goTo(detailRecord);
}

// The line time each tick took, the timer's pause not counted.
struct TickTimes {
    long ticks = 0;
    double total = 0, longest = 0;
    void add(double seconds) {
        ++ticks;
        total += seconds;
        longest = std::max(longest, seconds);
    }
};

struct Bench {
    VirtualDayClock clock;
    sim::PlantModel plant;
    PortMeter meter;
    double period = 0.1;
    double now() const { return sim::lineTimeOf(clock); }
};

// Runs the line DETAIL stands on to its end, timing each tick.
bool runHealthy(Bench& b, TickTimes& times, double& cpu) {
    MixingRun run;
    if (run.setUp() != RunStart::Running) return false;
    b.meter = {};
    double mark = b.now();
    const double cpu0 = cpuNow();
    TickLoop(b.clock, b.period).run(run, {}, [&] {
        times.add(b.now() - mark - b.period);
        mark = b.now();
    });
    cpu = cpuNow() - cpu0;
    const bool finished = run.finished();
    run.cleanUp();
    return finished;
}

// One indicator goes silent in the middle of a run: the longest tick while it
// is; then the stop button with it still dead: the clean-up's time.
bool runWithSilentIndicator(Bench& b, TickTimes& silentTimes, double& cleanUpSeconds) {
    MixingRun run;
    if (run.setUp() != RunStart::Running) return false;
    sim::Fault silent;
    silent.silent = true;
    long ticks = 0;
    double mark = b.now();
    TickLoop(b.clock, b.period).run(run, [&] { return ticks >= 600; }, [&] {
        ++ticks;
        if (ticks > 300) silentTimes.add(b.now() - mark - b.period);
        if (ticks == 300) b.plant.setIndicatorFault(4, silent);
        mark = b.now();
    });
    const double t0 = b.now();
    run.cleanUp();
    cleanUpSeconds = b.now() - t0;
    b.plant.setIndicatorFault(4, {});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int batches = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-mixing-" + std::to_string(getpid()));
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
        std::fprintf(stderr, "bench_mixing: cannot make the scratch site in %s: %s\n", dir.c_str(), why.c_str());
        return 1;
    }
    for (const char* alias : {"FORMULA", "DETAIL", "BATCHING"}) openTable(*findTable(alias));
    makeFormula();

    Bench b;
    setDayClock(&b.clock);
    sim::PlantConfig config;
    config.addresses = "012345678";
    config.byteTime = true;
    b.plant = sim::PlantModel(config);
    ScopedSerialPortFactory ports([&]() -> std::unique_ptr<SerialPort> {
        return std::make_unique<MeteredPort>(std::make_unique<sim::SimulatedSerialPort>(b.plant, b.clock), b.meter,
                                             b.clock);
    });
    b.period = tickPeriodSeconds();
    const long baud = parseLineSettings("COM" + settings().CCPORT.substr(0, 12)).value_or(LineSettings{}).baud;

    makeLine(1, batches);
    TickTimes healthy;
    double cpu = 0;
    const bool finished = runHealthy(b, healthy, cpu);
    const PortMeter wire = b.meter;
    makeLine(2, batches);
    TickTimes silent;
    double cleanUp = 0;
    const bool stopped = runWithSilentIndicator(b, silent, cleanUp);
    workAreas().closeAll();
    setDayClock(nullptr);
    std::filesystem::remove_all(dir);
    if (!finished || !stopped || healthy.ticks == 0 || silent.ticks == 0) {
        std::fprintf(stderr, "bench_mixing: the runs did not go as planned\n");
        return 1;
    }

    const double own = cpu - wire.cpu;
    std::printf("run of %d batches, 8 indicators at %ld baud: %ld ticks\n", batches, baud, healthy.ticks);
    std::printf("program processor time per tick (port and plant model excluded): %.1f us\n", 1e6 * own / healthy.ticks);
    std::printf("serial exchanges per tick: %.1f; wire time per tick: %.1f ms (longest tick %.1f ms)\n",
                double(wire.exchanges) / healthy.ticks, 1e3 * wire.line / healthy.ticks, 1e3 * healthy.longest);
    std::printf("tick period the plant sees with CTIMER %.0f ms: %.1f ms on average\n", 1e3 * b.period,
                1e3 * (b.period + healthy.total / healthy.ticks));
    std::printf("longest freeze with one silent indicator: %.2f s (a tick; %.2f s on average while it is silent)\n",
                silent.longest, silent.total / silent.ticks);
    std::printf("clean-up with one dead indicator (stop to outputs off): %.2f s\n", cleanUp);
    return 0;
}
