// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <chrono>
#include <memory>

#include "ui/ChromeDialog.h"

class QLabel;
class QPlainTextEdit;

namespace korvel {

struct AppState;
class HttpFetcher;
class PanelButton;
class MainWindowAccess;

// "Поиск обновлений": each showing asks the program's web site whether a newer
// version is published. Created once at start-up (see shell/Windows.h) and reused;
// the status line and the memo keep the last result until the next check, which
// shows "Загрузка информации" while it runs. The window answers the user during
// the check; closing it ends the check at once.
class Tupdater : public ChromeDialog
{
    Q_OBJECT

public:
    Tupdater(AppState& state, MainWindowAccess& main);
    ~Tupdater() override;

    // The client the check downloads with (tests give one with a short stall limit).
    void setFetcher(std::unique_ptr<HttpFetcher> fetcher);
    // How long one check may take in all (tests give a short one).
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

    void FormActivate(); // the check; runs by itself once the window is on screen
    void loadbtnClick();
    void closebtnClick();

    QLabel* Label2;        // the status line
    QPlainTextEdit* Memo1; // the details
    PanelButton* loadbtn;  // "Загрузить", enabled only after a newer version was found
    PanelButton* closebtn; // "Закрыть"

signals:
    void checkFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatus(const QString& text);
    void startPendingCheck();

    AppState& state_;
    std::unique_ptr<HttpFetcher> fetcher_;
    std::chrono::milliseconds timeLimit_;
    bool checking_ = false;
    bool checkPending_ = false;
    QTimer notExposedTimer_;
};

} // namespace korvel
