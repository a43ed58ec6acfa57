// SPDX-License-Identifier: GPL-3.0-or-later
// The real file dialog of the prompter: a name typed for opening comes back
// even when no such file exists, so the command can answer it with its own
// message (and the dialog again) instead of the dialog's own box.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "store/Prompter.h"
#include "ui/QtPrompter.h"

namespace korvel {
namespace {

// Types name into the open file dialog and presses Enter; whatever modal
// window is still up a moment later (the dialog's own "not found" box, the
// dialog itself) is closed, so the test never hangs.
void typeIntoTheDialog(const QString& name, bool& typed)
{
    QTimer::singleShot(100, [name, &typed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        typed = true;
        auto closeWhatIsLeft = std::make_shared<std::function<void()>>();
        *closeWhatIsLeft = [closeWhatIsLeft] {
            if (auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                left->reject();
                QTimer::singleShot(50, *closeWhatIsLeft);
            }
        };
        QTimer::singleShot(300, *closeWhatIsLeft);
    });
}

TEST(QtPrompterFileDialog, ATypedNameOfAMissingFileComesBackForOpening)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPrompter prompter;
    FileDialogRequest request;
    request.title = QStringLiteral("Загрузка базы данных");
    request.directory = folder.path();
    request.filterText = QStringLiteral("Базы данных ( *.dbf )");
    bool typed = false;
    typeIntoTheDialog(QStringLiteral("нет такого.dbf"), typed);
    const QString chosen = prompter.openFileName(request);
    EXPECT_TRUE(typed);
    EXPECT_EQ(chosen, folder.path() + QStringLiteral("/нет такого.dbf"));
}

} // namespace
} // namespace korvel
