// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class QAction;

namespace korvel {

class Tmain;
class Thistory;
class Tstats;
class OverdueNotifier;

// The main window's loan commands: «Диск → История выдачи...» (Ctrl+H, and the
// grid's pop-up menu), «Файл → Статистика...» and «Файл → Экспорт в
// календарь...». Their items are made here and put into Tmain's menus;
// Tmain only makes this object and switches the items with its other
// catalogue commands.
class LoanCommands : public QObject
{
    Q_OBJECT
public:
    explicit LoanCommands(Tmain& main);
    ~LoanCommands() override;

    void setEnabled(bool enabled);

    // The catalogue was opened or replaced: a history that cannot be read is
    // told once for it, and the catalogue opens all the same.
    void catalogueOpened();

    QAction* historyItem = nullptr;  // «История выдачи...» Ctrl+H
    QAction* N80 = nullptr;          // the pop-up's «История выдачи диска»
    QAction* statsItem = nullptr;    // «Файл → Статистика...»
    QAction* calendarItem = nullptr; // «Файл → Экспорт в календарь...»

    void historyItemClick(); // every loan, or the current disc's
    void N80Click();         // the current disc's loans
    void statsItemClick();
    void calendarItemClick();

    Thistory* historyWindow();
    Tstats* statsWindow();

private:
    void showHistory(bool ofCurrentDisc);

    Tmain& main_;
    std::unique_ptr<Thistory> history_;
    std::unique_ptr<Tstats> stats_;
    OverdueNotifier* notifier_ = nullptr;
    QString toldAbout_; // the catalogue whose unreadable history was told
};

} // namespace korvel
