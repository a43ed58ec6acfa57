// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileToWrite.h"

#include <QFileInfo>

namespace korvel {

// Turns down an existing file by returning the same empty string as a cancelled dialog, so callers
// have one case to test; a path that does not exist yet passes without a question.
QString askFileToWrite(Prompter& prompter, const QString& caption, const FileDialogRequest& request)
{
    QString chosen = prompter.saveFileName(request);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return chosen;
    const Answer answer = prompter.message(
        caption,
        QStringLiteral("Файл %1 уже существует.\rЗаменить его?").arg(QFileInfo(chosen).fileName()),
        MessageIcon::Question, MessageButtons::YesNo);
    return answer == Answer::Yes ? chosen : QString();
}

} // namespace korvel
