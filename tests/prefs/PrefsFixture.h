// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "shell/Tmain.h"
#include "support/ProgramFixture.h"

namespace korvel::test {

// The fake prompter, also noting what each font and colour dialog opened with.
class StartRecordingPrompter : public FakePrompter
{
public:
    std::vector<QFont> fontStarts;
    std::vector<QColor> colorStarts;

    bool chooseFont(QFont& font) override
    {
        fontStarts.push_back(font);
        return FakePrompter::chooseFont(font);
    }
    bool chooseColor(QColor& color) override
    {
        colorStarts.push_back(color);
        return FakePrompter::chooseColor(color);
    }
};

// The program with a loaded catalogue of three discs, ready for the options
// dialog; shortcut files go to a temporary home.
class PrefsFixture : public ::testing::Test
{
protected:
    ProgramFixture program;
    StartRecordingPrompter prompter;
    QTemporaryDir home;

    PrefsFixture()
    {
        program.state.prompter = &prompter;
        std::vector<DiscRow> rows(3);
        rows[0].nam = QStringLiteral("Alpha");
        rows[1].nam = QStringLiteral("Beta");
        rows[2].nam = QStringLiteral("Gamma");
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), rows);
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    }

    void writeSetting(SettingsKey key, const QString& value)
    {
        program.folder.settings().writeText(key, value);
    }
    QString setting(SettingsKey key, const QString& missing = QStringLiteral("<none>"))
    {
        return program.folder.settings().readText(key, missing);
    }
    QByteArray settingsBytes() const
    {
        QFile file(program.folder.settingsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void start()
    {
        program.start();
        ASSERT_FALSE(program.ended());
        options().setShortcutFolders({home.filePath(QStringLiteral("Desktop")),
                                      home.filePath(QStringLiteral("apps")),
                                      home.filePath(QStringLiteral("icons"))});
    }
    Tmain& main() { return program.main(); }
    Toptions& options() { return *program.windows->options; }
    Ttheme_crt& editor() { return *program.windows->themeCrt; }

    // Shows the options dialog without blocking, as its command would.
    void showOptions()
    {
        options().show();
        processEvents();
    }
};

} // namespace korvel::test
