// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Prompter.h"
#include "store/UrlOpener.h"

namespace korvel {

// The program's Prompter: Qt's message boxes and file, font and colour dialogs.
// Message boxes are application-modal and have no owner window; their standard
// buttons read "Да", "Нет", "OK", "Отмена" through Qt's Russian translation.
class QtPrompter : public Prompter
{
public:
    Answer message(const QString& caption, const QString& text, MessageIcon icon,
                   MessageButtons buttons) override;
    using Prompter::showError;
    void showError(const QString& text, const QString& caption) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    bool chooseFont(QFont& font) override;
    bool chooseColor(QColor& color) override;
};

// Opens web pages and mailto addresses with the user's programs.
class DesktopUrlOpener : public UrlOpener
{
public:
    void open(const QUrl& url) override;
};

} // namespace korvel
