// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test forms of Korvel's seams. Every window test passes these instead of
// the real ones, so nothing waits, no browser starts and no dialog blocks.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <optional>
#include <vector>

#include "store/Clock.h"
#include "store/Pause.h"
#include "store/Prompter.h"
#include "store/UrlOpener.h"
#include "ui/PrintPrompter.h"
#include "ui/ProgramEnd.h"

namespace korvel::test {

// One thing the program asked the user.
struct Asked
{
    enum class Kind { Message, Error, OpenFile, SaveFile, Font, Color };
    Kind kind = Kind::Message;
    QString caption;
    QString text; // message or error text; the dialog title for file dialogs
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    FileDialogRequest request; // file dialogs only
};

// Records every message and dialog and answers from scripted queues.
//  - A one-button message (OK) needs no script: it answers Ok.
//  - A question (Yes/No, Yes/No/Cancel) takes the next queued answer; with none
//    queued the test fails (an unexpected question) and No is answered.
//  - A file, font or colour dialog takes its next queued answer; with none queued
//    the test fails and the dialog counts as cancelled.
//  - An error box fails the test unless allowErrors(true); it is recorded either way.
class FakePrompter : public Prompter
{
public:
    FakePrompter& answer(Answer next);                 // queue the answer to the next question
    FakePrompter& openFile(const QString& path);       // "" = cancel
    FakePrompter& saveFile(const QString& path);       // "" = cancel
    FakePrompter& font(std::optional<QFont> chosen);   // nullopt = cancel
    FakePrompter& color(std::optional<QColor> chosen); // nullopt = cancel
    void allowErrors(bool allowed) { errorsAllowed_ = allowed; }

    const std::vector<Asked>& asked() const { return asked_; }
    QStringList messageTexts() const; // texts of messages (not errors), in order
    QStringList errorTexts() const;
    const Asked* lastMessage() const; // nullptr when none
    int count() const { return static_cast<int>(asked_.size()); }
    void clear() { asked_.clear(); }
    // True when every queued answer was used.
    bool scriptUsed() const;

    Answer message(const QString& caption, const QString& text, MessageIcon icon,
                   MessageButtons buttons) override;
    using Prompter::showError;
    void showError(const QString& text, const QString& caption) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    bool chooseFont(QFont& font) override;
    bool chooseColor(QColor& color) override;

private:
    std::vector<Asked> asked_;
    std::deque<Answer> answers_;
    std::deque<QString> openFiles_;
    std::deque<QString> saveFiles_;
    std::deque<std::optional<QFont>> fonts_;
    std::deque<std::optional<QColor>> colors_;
    bool errorsAllowed_ = false;
};

// Today and now as the test sets them; 15 May 2024, 12:00 by default.
class FakeClock : public Clock
{
public:
    QDate today() const override { return now_.date(); }
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void setToday(const QDate& day) { now_ = QDateTime(day, now_.time()); }

private:
    QDateTime now_{QDate(2024, 5, 15), QTime(12, 0)};
};

// Records each wait and returns at once.
class FakePause : public Pause
{
public:
    void wait(int milliseconds) override { waits.push_back(milliseconds); }
    std::vector<int> waits;
};

// Records the addresses instead of opening them.
class FakeUrlOpener : public UrlOpener
{
public:
    void open(const QUrl& url) override { urls.push_back(url); }
    std::vector<QUrl> urls;
};

// Stands in for the print preview: each preview prints its pages straight into
// the next queued PDF file, as if the user pressed print and chose that file;
// "" closes the preview without printing. With none queued the test fails.
class FakePrintPrompter : public PrintPrompter
{
public:
    FakePrintPrompter& printToPdf(const QString& path);
    void preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;

    int previews = 0;
    QString lastDocName;
    bool lastLandscape = false;

private:
    std::deque<QString> files_;
};

// Records that the program ended; the test process goes on.
class FakeProgramEnd : public ProgramEnd
{
protected:
    void leave(int) override {}
};

} // namespace korvel::test
