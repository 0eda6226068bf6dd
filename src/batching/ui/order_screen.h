#pragma once

// The production orders screen (PROCESS): the order header above the list of
// its lines, the line buttons, the zero button and the row of thirteen
// picture buttons. It shows what the orders screen model decides (states,
// texts, enabled entries and buttons) and hands every button to the model,
// to the line dialog, to the search dialog, or to the mix and print hooks.

#include <QFont>
#include <array>
#include <memory>
#include <string>

#include "batching/order_screen_model.h"
#include "platform/qtkit/dialog.h"

class QLabel;
class QPushButton;

namespace mp {

class PictureEdit;
class TableBrowse;
class TableBrowseModel;

// OFONTB: the screen's font at two thirds of its size, for the lists, the
// two line buttons and the status texts.
QFont smallFont(const QFont& font);

class OrderScreen : public KitDialog {
    Q_OBJECT
public:
    // The model must be open (its tables open, the last order shown).
    OrderScreen(QWidget* parent, const QFont& font, OrderScreenModel& model);
    ~OrderScreen() override;

    OrderScreenModel& model() { return m_model; }
    QPushButton* button(OrderButton b) const;
    PictureEdit* field(OrderField f) const;
    TableBrowse* lines() const { return m_lines; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* positionLabel() const { return m_position; }
    QLabel* companyNameLabel() const { return m_companyName; }

    // Shows the model's state: entries, texts, buttons, the order's lines.
    void showModel();
    void press(OrderButton b);

    void reject() override;  // closing is refused unless browsing

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void buildLines();
    ControlSpec pictureButton(int n, const char* file, const char* tip, OrderButton b);
    void pullEntries();
    void showEntries();
    void colourEntries();
    bool companyLeft();
    void openLine(bool isNew);
    void deleteLine();
    void search();

    OrderScreenModel& m_model;
    QFont m_small;
    std::array<QPushButton*, kOrderButtons> m_buttons{};
    std::array<PictureEdit*, 7> m_fields{};
    QLabel* m_companyName = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_position = nullptr;
    TableBrowseModel* m_linesModel = nullptr;
    TableBrowse* m_lines = nullptr;
};

// PROCESS(level): opens the production tables, runs the screen modally and
// closes all tables. Nothing is shown when a table cannot be opened.
void runProductionScreen(QWidget* parent, const QFont& font, int level);

}  // namespace mp
