// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "store/engine/StoreError.h"

class QFont;
class QColor;

namespace korvel {

// Every message box and every file, font and colour dialog goes through this
// interface. The program passes the one that shows Qt dialogs; tests pass one
// that records what was asked and answers from a script.
enum class MessageIcon { Information, Question, Warning, Error };
// YesNoDefaultNo: the same two buttons with «Нет» focused, for questions whose
// «Да» erases discs, so that Enter keeps them.
enum class MessageButtons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
enum class Answer { Ok, Yes, No, Cancel };

struct FileDialogRequest
{
    QString title;         // "Загрузка базы данных"
    QString filterText;    // "Файлы базы данных DBase ( *.dbf )"
    QString pattern;       // "*.dbf"
    QString defaultSuffix; // "dbf" for the save and create dialogs, "" for open
    QString directory;     // where the dialog starts; "" for the dialog's own choice
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    // A task-modal message box without an owner window. A '\r' in text is a line break.
    virtual Answer message(const QString& caption, const QString& text, MessageIcon icon,
                           MessageButtons buttons) = 0;
    // The general error box, under caption.
    virtual void showError(const QString& text, const QString& caption) = 0;
    void showError(const QString& text) { showError(text, ErrorCaption); }
    // A StoreError's text, under the caption its file calls for.
    void showError(const StoreError& error)
    {
        showError(error.text(), captionFor(error, ErrorCaption));
    }

    // The caption of the general error box.
    static inline const QString ErrorCaption = QStringLiteral("Korvel");
    // Every message about a table's memo file, whatever the command, has
    // this caption, so the user tells at a glance which file is meant.
    static inline const QString MemoFileCaption = QStringLiteral("Файл комментариев");
    // MemoFileCaption when error is about a memo file, usual otherwise.
    static QString captionFor(const StoreError& error, const QString& usual)
    {
        return error.aboutMemoFile() ? MemoFileCaption : usual;
    }

    // The chosen path, or "" when the user cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;

    // font and color are the starting value and, on true, the choice.
    virtual bool chooseFont(QFont& font) = 0;
    virtual bool chooseColor(QColor& color) = 0;
};

} // namespace korvel
