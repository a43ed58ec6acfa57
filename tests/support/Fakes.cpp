// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Fakes.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace korvel::test {

// Plays the user for the code under test. A test first queues its answers, and these calls return
// the object so that they can be chained. Each message or dialog is then recorded before its
// answer is looked up, so even an unexpected one shows in asked(). Answers leave their queue in
// the order they were put in, with a separate queue for each kind of dialog. An unexpected request
// marks the test as failed but still returns a value, so the code under test runs on.
FakePrompter& FakePrompter::answer(Answer next)
{
    answers_.push_back(next);
    return *this;
}

FakePrompter& FakePrompter::openFile(const QString& path)
{
    openFiles_.push_back(path);
    return *this;
}

FakePrompter& FakePrompter::saveFile(const QString& path)
{
    saveFiles_.push_back(path);
    return *this;
}

FakePrompter& FakePrompter::font(std::optional<QFont> chosen)
{
    fonts_.push_back(std::move(chosen));
    return *this;
}

FakePrompter& FakePrompter::color(std::optional<QColor> chosen)
{
    colors_.push_back(std::move(chosen));
    return *this;
}

QStringList FakePrompter::messageTexts() const
{
    QStringList texts;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Kind::Message)
            texts << a.text;
    return texts;
}

QStringList FakePrompter::errorTexts() const
{
    QStringList texts;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Kind::Error)
            texts << a.text;
    return texts;
}

// Error boxes are passed over. The pointer leads into the record itself, so it holds only until
// the next message or dialog is recorded or clear() is called.
const Asked* FakePrompter::lastMessage() const
{
    for (auto it = asked_.rbegin(); it != asked_.rend(); ++it)
        if (it->kind == Asked::Kind::Message)
            return &*it;
    return nullptr;
}

// One-button messages take nothing from the queues and so do not count here.
bool FakePrompter::scriptUsed() const
{
    return answers_.empty() && openFiles_.empty() && saveFiles_.empty() && fonts_.empty() &&
           colors_.empty();
}

Answer FakePrompter::message(const QString& caption, const QString& text, MessageIcon icon,
                             MessageButtons buttons)
{
    asked_.push_back({Asked::Kind::Message, caption, text, icon, buttons, {}});
    if (buttons == MessageButtons::Ok)
        return Answer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << caption.toStdString() << ": "
                      << text.toStdString();
        return Answer::No;
    }
    const Answer next = answers_.front();
    answers_.pop_front();
    return next;
}

void FakePrompter::showError(const QString& text, const QString& caption)
{
    asked_.push_back(
        {Asked::Kind::Error, caption, text, MessageIcon::Error, MessageButtons::Ok, {}});
    if (!errorsAllowed_)
        ADD_FAILURE() << "unexpected error box: " << text.toStdString();
}

namespace {

// An empty result means that nothing was queued. For fonts and colours the queued value is itself
// optional, so the result has two layers: the outer one is empty when the script ran out, the
// inner one when the test queued a cancel.
template <typename T> std::optional<T> take(std::deque<T>& queue, const char* what)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return std::nullopt;
    }
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

} // namespace

QString FakePrompter::openFileName(const FileDialogRequest& request)
{
    asked_.push_back({Asked::Kind::OpenFile, {}, request.title, {}, {}, request});
    return take(openFiles_, "open-file dialog").value_or(QString());
}

QString FakePrompter::saveFileName(const FileDialogRequest& request)
{
    asked_.push_back({Asked::Kind::SaveFile, {}, request.title, {}, {}, request});
    return take(saveFiles_, "save-file dialog").value_or(QString());
}

bool FakePrompter::chooseFont(QFont& font)
{
    asked_.push_back({Asked::Kind::Font, {}, {}, {}, {}, {}});
    const auto chosen = take(fonts_, "font dialog");
    // Both layers are checked before the caller's font is touched, so a cancelled dialog leaves it
    // as it was.
    if (!chosen || !*chosen)
        return false;
    font = **chosen;
    return true;
}

bool FakePrompter::chooseColor(QColor& color)
{
    asked_.push_back({Asked::Kind::Color, {}, {}, {}, {}, {}});
    const auto chosen = take(colors_, "colour dialog");
    if (!chosen || !*chosen)
        return false;
    color = **chosen;
    return true;
}

FakePrintPrompter& FakePrintPrompter::printToPdf(const QString& path)
{
    files_.push_back(path);
    return *this;
}

void FakePrintPrompter::preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    ++previews;
    // The name and orientation are noted before the printer is switched to PDF, and also when the
    // preview is closed without printing.
    lastDocName = printer.docName();
    lastLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    const auto file = take(files_, "print preview");
    if (!file || file->isEmpty())
        return;
    // The output must be set before paint runs, since painting starts the print job.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*file);
    paint(printer);
}

} // namespace korvel::test
