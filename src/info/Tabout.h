// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "ui/ChromeDialog.h"

class QLabel;

namespace korvel {

struct AppState;
class PanelButton;
class PictureButton;
class ScrollingCredits;
class MainWindowAccess;

// "О программе": the credits, when the program last ran, and the ways to reach
// the author. Created once at start-up (see shell/Windows.h) and reused.
class Tabout : public ChromeDialog
{
    Q_OBJECT

public:
    Tabout(AppState& state, MainWindowAccess& main);

    static QStringList creditLines();
    // "ICQ# " and the contact number: the last part of the contact page's address.
    static QString messengerHint();

    void FormActivate();
    void Credits1Click();
    void Image3Click(); // check for updates
    void Image1Click(); // the contact page
    void Image2Click(); // a mail to the author
    void closebtnClick();

    ScrollingCredits* Credits1;
    QLabel* Label1; // "Последний раз программа запускалась:"
    QLabel* last_use;
    PictureButton* Image3;
    PictureButton* Image1;
    PictureButton* Image2;
    PanelButton* closebtn;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppState& state_;
    MainWindowAccess& main_;
};

} // namespace korvel
