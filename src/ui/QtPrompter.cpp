// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtPrompter.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace korvel {

namespace {

// Puts the program's questions to the user through Qt's dialogs and turns the results into plain
// answers. Message texts pass through lines() first, and both file questions share runFileDialog,
// differing only in the accept mode. Each dialog runs its own event loop, so the call returns once
// the dialog is closed. A cancelled file dialog gives an empty name; a cancelled font or colour
// dialog gives false and leaves the caller's value alone.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A '\r' in Korvel's texts is a line break.
QString lines(QString text)
{
    // Pairs go first: "a\r\nb" becomes one break, whereas replacing each '\r' first would leave
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString runFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(nullptr, request.title, request.directory, request.filterText);
    dialog.setAcceptMode(mode);
    // A typed name comes back even when no such file exists: the commands
    // answer a missing file with their own message and show the dialog again.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The commands ask about an existing file themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
        // With several types offered, a name typed bare takes the chosen type's suffix.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             // Only the first pattern counts: "Text (*.txt *.csv)" gives "txt".
                             // "*.*" does not match, since '*' is no word character, and the
                             // suffix set before stays.
                             static const QRegularExpression suffix(QStringLiteral("\\*\\.(\\w+)"));
                             const QRegularExpressionMatch match = suffix.match(filter);
                             if (match.hasMatch())
                                 dialog.setDefaultSuffix(match.captured(1));
                         });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

Answer QtPrompter::message(const QString& caption, const QString& text, MessageIcon icon,
                           MessageButtons buttons)
{
    QMessageBox box(boxIcon(icon), caption, lines(text));
    box.setWindowModality(Qt::ApplicationModal);
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter pressed straight away answers No, so going ahead takes a deliberate choice.
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Takes in the No button and every result not named above, so an unexpected one never counts
    // as consent.
    default:
        return Answer::No;
    }
}

void QtPrompter::showError(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Critical, caption, lines(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString QtPrompter::openFileName(const FileDialogRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

QString QtPrompter::saveFileName(const FileDialogRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

bool QtPrompter::chooseFont(QFont& font)
{
    bool ok = false;
    // After a cancel getFont still returns a font, so only ok tells whether the user chose one.
    const QFont chosen = QFontDialog::getFont(&ok, font);
    if (ok)
        font = chosen;
    return ok;
}

bool QtPrompter::chooseColor(QColor& color)
{
    // getColor has no ok flag: an invalid colour is its sign of a cancel, and it must not reach
    // the caller's color.
    const QColor chosen = QColorDialog::getColor(color);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

void DesktopUrlOpener::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace korvel
