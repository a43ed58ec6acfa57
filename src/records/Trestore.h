// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include "store/KeptCopies.h"
#include "ui/ChromeDialog.h"

class QLabel;
class QTreeWidget;
class QGroupBox;

namespace korvel {

class PanelButton;

// "Восстановление базы данных": the kept copies of the open catalogue, newest
// first, with when and why each was kept and how many discs it holds; a
// damaged one is listed greyed and cannot be chosen. «Восстановить» (Enter)
// closes the dialog with the chosen copy, «Назад» (Esc) without one; the
// main window does the restoring.
class Trestore : public ChromeDialog
{
    Q_OBJECT

public:
    Trestore(QWidget* parent, std::vector<kept_copies::KeptCopy> copies);
    ~Trestore() override;

    // The copy chosen when the dialog was accepted.
    std::optional<kept_copies::KeptCopy> chosen() const { return chosen_; }

    void restorebtnClick();
    void closebtnClick();

    QGroupBox* GroupBox1;
    QTreeWidget* copies;
    QLabel* note;
    PanelButton *restorebtn, *closebtn;

private:
    void currentChanged();

    std::vector<kept_copies::KeptCopy> copies_;
    std::optional<kept_copies::KeptCopy> chosen_;
};

} // namespace korvel
