// The run's headers before Qt's: the devices name a member "slots", a Qt keyword.
#include "batching/mixing_run.h"
#include "devices/device_state.h"
#include "devices/link.h"

#include "batching/ui/run_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <exception>
#include <memory>
#include <thread>

#include "batching/mixing_run.h"
#include "batching/ui/production_hooks.h"
#include "devices/device_state.h"
#include "errors/errorsys.h"
#include "platform/qtkit/fonts.h"
#include "platform/qtkit/text.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/value.h"
#include "settings/settings.h"

namespace mp {
namespace {

constexpr int kUnit = 2;  // pixels per layout unit
constexpr const char* kBack = "rgb(0,84,166)";

int slotColumn(int slot) { return 10 + 54 * (slot - 1); }

// The labels' font: font 0 of the settings at half its width and height.
QFont labelFont() {
    const Settings& s = settings();
    return makeFont(s.CFONT[0], numberOf(s.CWIDTH[0]) / 2, numberOf(s.CHEIGHT[0]) / 2, FontUse::Screen);
}

QString kgText(double v) { return qs(plainNumber(v)); }

// Our own picture of the plant, in layout units scaled to pixels.
QPixmap drawnPlant() {
    QPixmap p(450 * kUnit, 300 * kUnit);
    p.fill(QColor(28, 40, 56));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(kUnit, kUnit);
    g.setPen(QPen(QColor(150, 160, 175), 1));
    // The eight bins: a box under each slot's labels narrowing to a gate.
    for (int n = 1; n <= 8; ++n) {
        const double l = slotColumn(n) + 3, r = slotColumn(n) + 51, mid = (l + r) / 2;
        QPainterPath bin;
        bin.moveTo(l, 66);
        bin.lineTo(r, 66);
        bin.lineTo(r, 135);
        bin.lineTo(mid + 6, 158);
        bin.lineTo(mid - 6, 158);
        bin.lineTo(l, 135);
        bin.closeSubpath();
        g.setBrush(QColor(88, 98, 112));
        g.drawPath(bin);
        g.setBrush(QColor(60, 66, 76));
        g.drawRect(QRectF(mid - 6, 158, 12, 6));  // the gate
    }
    // The belt under the bins, its rollers, and the chutes to the mixers.
    g.setBrush(QColor(45, 45, 45));
    g.drawRoundedRect(QRectF(6, 168, 438, 8), 4, 4);
    g.setBrush(QColor(120, 120, 120));
    for (int x = 12; x <= 438; x += 24) g.drawEllipse(QPointF(x, 172), 2.5, 2.5);
    g.setBrush(QColor(88, 98, 112));
    for (double c : {65.0, 390.0}) {
        QPainterPath chute;
        chute.moveTo(c - 16, 180);
        chute.lineTo(c + 16, 180);
        chute.lineTo(c + 6, 198);
        chute.lineTo(c - 6, 198);
        chute.closeSubpath();
        g.drawPath(chute);
        // The mixer: a drum under its label, the shaft and the outlet.
        g.setBrush(QColor(110, 120, 70));
        g.drawRoundedRect(QRectF(c - 58, 200, 116, 60), 14, 14);
        g.setBrush(QColor(60, 66, 76));
        g.drawRect(QRectF(c - 8, 260, 16, 14));
        g.setBrush(QColor(88, 98, 112));
    }
    return p;
}

}  // namespace

QPixmap runBackdrop() {
    const QString file = QStringLiteral("library/mix.bmp");
    QPixmap bmp;
    for (const QString& name : {file, QStringLiteral("library/MIX.BMP")})
        if (QFile::exists(name) && bmp.load(name)) return bmp;
    return drawnPlant();
}

RunDialog::RunDialog(QWidget* parent, const QFont& font) : QDialog(parent) {
    setWindowTitle(qs(T("  ส่วนควบคุมการทำงาน : ") + settings().CHLINE));
    setFixedSize(900, 600);
    setModal(true);
    setFont(font);
    m_backdrop = runBackdrop();
    const QFont small = labelFont();
    static const char* colours[4] = {"rgb(255,255,255)", "rgb(200,200,255)", "rgb(255,100,100)",
                                     "rgb(100,255,100)"};
    for (int n = 1; n <= 8; ++n)
        for (int k = 0; k < 4; ++k)
            m_labels[n][k] = addLabel(70 + 10 * k, slotColumn(n), 54, 10, colours[k], small);
    m_mixers[1] = addLabel(225, 5, 120, 10, "rgb(255,255,0)", small);
    m_mixers[2] = addLabel(225, 330, 120, 10, "rgb(255,255,0)", small);
    m_information = addLabel(284, 10, 430, 16, "rgb(255,255,255)", font);
    m_stopButton = new QPushButton(qs(T("หยุด")), this);
    m_stopButton->setFont(font);
    m_stopButton->setGeometry(370 * kUnit, 15 * kUnit, 42 * kUnit, 16 * kUnit);
    m_stopButton->setAutoDefault(false);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        m_stop = true;  // the run's thread stops between ticks and cleans up
        m_stopButton->setEnabled(false);
    });
    m_stopButton->setFocus();
}

QLabel* RunDialog::addLabel(int row, int col, int width, int height, const char* colour, const QFont& font) {
    auto* l = new QLabel(this);
    l->setGeometry(col * kUnit, row * kUnit, width * kUnit, height * kUnit);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(font);
    l->setAutoFillBackground(false);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(colour, kBack));
    return l;
}

void RunDialog::showSlot(int slot, const std::string& material, double target, const std::string& status) {
    m_labels[slot][0]->setText(qs(material));
    m_labels[slot][1]->setText(kgText(target));
    m_labels[slot][3]->setText(qs(status));
}

void RunDialog::showWeight(int slot, double kilograms) { m_labels[slot][2]->setText(kgText(kilograms)); }
void RunDialog::showMixer(int mixer, const std::string& text) { m_mixers[mixer]->setText(qs(text)); }
void RunDialog::showInformation(const std::string& text) { m_information->setText(qs(text)); }

void RunDialog::finish() {
    m_exitAllowed = true;
    accept();
}

void RunDialog::reject() {
    if (m_exitAllowed) QDialog::reject();
}

void RunDialog::closeEvent(QCloseEvent* e) {
    if (m_exitAllowed)
        e->accept();
    else
        e->ignore();
}

void RunDialog::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, m_backdrop);
}

namespace {

std::function<void(RunDialog&)>& watcher() {
    static std::function<void(RunDialog&)> w;
    return w;
}

// Runs `f` on the interface thread: at once there, else queued and waited
// for (the interface thread is in the display's event loop meanwhile).
template <typename F>
void onInterfaceThread(F&& f) {
    if (QThread::currentThread() == qApp->thread())
        f();
    else
        QMetaObject::invokeMethod(qApp, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// The operator's messages and the error dialog reached from the run's
// thread are shown by the interface thread, which owns every window.
class InterfaceOperator : public Operator {
public:
    explicit InterfaceOperator(Operator& inner) : m_inner(inner) {}
    void message(const std::string& t, const std::string& h) override {
        onInterfaceThread([&] { m_inner.message(t, h); });
    }
    void alert(const std::string& t, const std::string& h) override {
        onInterfaceThread([&] { m_inner.alert(t, h); });
    }
    void stop(const std::string& t, const std::string& h) override {
        onInterfaceThread([&] { m_inner.stop(t, h); });
    }
    bool yesNo(const std::string& t, const std::string& h) override {
        bool yes = false;
        onInterfaceThread([&] { yes = m_inner.yesNo(t, h); });
        return yes;
    }
    void wait(const std::string& t, const std::function<void()>& step) override {
        if (QThread::currentThread() == qApp->thread()) return m_inner.wait(t, step);
        step();  // the step belongs to the run's thread; the display stands meanwhile
    }
    void beep(int hz, int ms) override {
        onInterfaceThread([&] { m_inner.beep(hz, ms); });
    }
    void progress(const std::string& t, long done, long total) override {
        onInterfaceThread([&] { m_inner.progress(t, done, total); });
    }

private:
    Operator& m_inner;
};

class InterfaceErrorDialog : public ErrorDialog {
public:
    explicit InterfaceErrorDialog(ErrorDialog* inner) : m_inner(inner) {}
    ErrorChoice show(const ErrorDialogContent& content) override {
        ErrorChoice c{};
        onInterfaceThread([&] { c = m_inner->show(content); });
        return c;
    }

private:
    ErrorDialog* m_inner;
};

// The run display as MIXPROC sees it. The observer calls come on the run's
// thread; each copies what it shows and queues it to the dialog.
class QtRunDisplay : public RunDisplay, public DeviceObserver {
public:
    QtRunDisplay(QWidget* parent, const QFont& font) : m_parent(parent), m_font(font) {}

    void show(MixingRun& run) override {
        RunDialog dialog(m_parent, m_font);
        m_dialog = &dialog;
        m_run = &run;
        for (int n = 1; n <= kRunSlots; ++n) {
            slotChanged(n);
            weightShown(n, run.state()->actual(n));
        }
        for (int m = 1; m <= kMixers; ++m) mixerChanged(m);
        informationChanged();

        InterfaceOperator op(operatorUi());
        ScopedOperator operatorGuard(&op);
        ErrorDialog* errors = errorSystem().dialog();
        InterfaceErrorDialog errorBridge(errors);
        if (errors) errorSystem().setDialog(&errorBridge);
        DeviceObserver* previous = setDeviceObserver(this);

        // The run's thread: ticks one period apart until the run may end
        // ("หยุด" read between ticks), then the clean-up, then the display closes.
        if (watcher()) post([](RunDialog& d) { watcher()(d); });
        std::exception_ptr failure;
        std::thread ticks([this, &run, &dialog, &failure] {
            try {
                TickLoop(dayClock(), tickPeriodSeconds()).run(run, [&dialog] { return dialog.stopPressed(); });
            } catch (...) {
                failure = std::current_exception();  // handed to the caller once the run is cleaned up
            }
            run.cleanUp();
            post([](RunDialog& d) { d.finish(); });
        });
        dialog.exec();
        ticks.join();
        QApplication::sendPostedEvents(&dialog);

        setDeviceObserver(previous);
        if (errors) errorSystem().setDialog(errors);
        m_dialog = nullptr;
        m_run = nullptr;
        if (failure) std::rethrow_exception(failure);
    }

    void slotChanged(int n) override {
        const RunState* r = state();
        if (!r) return;
        const SlotState& s = r->slot(n);
        post([n, material = s.CMAGG, target = s.CMTARGET, text = s.CMMESS](RunDialog& d) {
            d.showSlot(n, material, target, text);
        });
    }
    void mixerChanged(int m) override {
        if (const RunState* r = state())
            post([m, text = r->mixer(m).CMMIXER](RunDialog& d) { d.showMixer(m, text); });
    }
    void informationChanged() override {
        if (const RunState* r = state()) post([text = r->CMINFO](RunDialog& d) { d.showInformation(text); });
    }
    void weightShown(int slot, double kilograms) override {
        post([slot, kilograms](RunDialog& d) { d.showWeight(slot, kilograms); });
    }

private:
    const RunState* state() const { return m_run ? m_run->state() : nullptr; }
    template <typename F>
    void post(F&& f) {
        QPointer<RunDialog> d(m_dialog);
        QMetaObject::invokeMethod(
            m_dialog, [d, f = std::forward<F>(f)] { if (d) f(*d); }, Qt::QueuedConnection);
    }

    QWidget* m_parent;
    QFont m_font;
    RunDialog* m_dialog = nullptr;
    MixingRun* m_run = nullptr;
};

}  // namespace

void setRunDialogWatcher(std::function<void(RunDialog&)> opened) { watcher() = std::move(opened); }

void runMixingDisplay(QWidget* parent, const QFont& font) {
    QtRunDisplay display(parent, font);
    MIXPROC(display);
}

void registerRunDisplay(const QFont& font) {
    setMixAction([font](QWidget* parent) { runMixingDisplay(parent, font); });
}

}  // namespace mp
