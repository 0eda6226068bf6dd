#pragma once

// The run display: the plant drawn as eight bins over the belt and two
// mixers, each slot's material, target, weight and status over its bin, the
// mixers' texts over the mixers, the information line and the stop button
// "หยุด". The run ticks on a worker thread of its own that holds the serial
// line and the run state while the run goes; the display follows the run
// through queued calls, so it repaints and answers while an indicator is
// silent. It refuses to close until the run may end.

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <atomic>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace mp {

class RunDialog : public QDialog {
    Q_OBJECT
public:
    // `font` is the screen font (OFONT0) of the information line and the button.
    RunDialog(QWidget* parent, const QFont& font);

    // What the labels show (texts in code page 874).
    void showSlot(int slot, const std::string& material, double target, const std::string& status);
    void showWeight(int slot, double kilograms);
    void showMixer(int mixer, const std::string& text);
    void showInformation(const std::string& text);
    // The run has ended and is cleaned up: the display closes.
    void finish();

    // "หยุด" was pressed (read by the run's thread between ticks).
    bool stopPressed() const { return m_stop.load(); }
    bool exitAllowed() const { return m_exitAllowed; }

    QLabel* materialLabel(int slot) const { return m_labels[slot][0]; }
    QLabel* targetLabel(int slot) const { return m_labels[slot][1]; }
    QLabel* weightLabel(int slot) const { return m_labels[slot][2]; }
    QLabel* statusLabel(int slot) const { return m_labels[slot][3]; }
    QLabel* mixerLabel(int mixer) const { return m_mixers[mixer]; }
    QLabel* informationLabel() const { return m_information; }
    QPushButton* stopButton() const { return m_stopButton; }

public slots:
    void reject() override;  // Escape: refused while the run goes

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* addLabel(int row, int col, int width, int height, const char* colour, const QFont& font);

    QPixmap m_backdrop;
    QLabel* m_labels[9][4] = {};
    QLabel* m_mixers[3] = {};
    QLabel* m_information = nullptr;
    QPushButton* m_stopButton = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_exitAllowed = false;
};

// The plant as the display shows it behind its labels, 900 by 600 pixels:
// ".\library\mix.bmp" when the site has it, else our own drawing of eight
// bins over a belt and two mixers.
QPixmap runBackdrop();

// MIXPROC for the current DETAIL line with the run display over `parent`
// (the refusals are told to the operator). Runs modally; returns once the
// run has ended and is cleaned up. The dialog, while it stands, is handed to
// `opened` (tests drive it there).
void runMixingDisplay(QWidget* parent, const QFont& font);
void setRunDialogWatcher(std::function<void(RunDialog&)> opened);

// Makes the orders screen's mix button run the mixing with its display.
void registerRunDisplay(const QFont& font);

}  // namespace mp
