// SPDX-License-Identifier: GPL-3.0-or-later
// Every input that ever made a fuzz target fail is kept in fuzz/regressions/
// and run here through the same body, in the ordinary build, so a fault once
// found stays fixed. A broken promise aborts the test program and names it.

#include "../../../fuzz/bodies/CsvInput.h"
#include "../../../fuzz/bodies/SettingsInput.h"
#include "../../../fuzz/bodies/SourceTableInput.h"
#include "../../../fuzz/bodies/SqlInput.h"
#include "../../../fuzz/bodies/TableFilesInput.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using Body = void (*)(const std::uint8_t*, std::size_t);

const QString FuzzFolder = QStringLiteral(KORVEL_TEST_DATA "/../../fuzz");

// The kept inputs of a target and its seed corpus: the seeds must pass too.
QStringList inputsOf(const QString& target)
{
    QStringList paths;
    for (const QString& kind : {QStringLiteral("regressions"), QStringLiteral("corpus")}) {
        const QDir folder(FuzzFolder + QLatin1Char('/') + kind + QLatin1Char('/') + target);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            paths << folder.filePath(name);
    }
    return paths;
}

void replay(const QString& target, Body body)
{
    const QStringList inputs = inputsOf(target);
    ASSERT_FALSE(inputs.isEmpty()) << "no inputs for " << target.toStdString();
    for (const QString& path : inputs) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "replaying %s\n", qPrintable(path));
        body(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}

TEST(FuzzRegressions, TableFiles)
{
    replay(QStringLiteral("table_files"), &fuzz::tableFilesInput);
}

TEST(FuzzRegressions, Sql)
{
    replay(QStringLiteral("sql"), &fuzz::sqlInput);
}

TEST(FuzzRegressions, Settings)
{
    replay(QStringLiteral("settings"), &fuzz::settingsInput);
}

TEST(FuzzRegressions, Csv)
{
    replay(QStringLiteral("csv"), &fuzz::csvInput);
}

TEST(FuzzRegressions, SourceTable)
{
    replay(QStringLiteral("source_table"), &fuzz::sourceTableInput);
}

} // namespace
} // namespace korvel
