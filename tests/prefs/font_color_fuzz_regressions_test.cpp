// SPDX-License-Identifier: GPL-3.0-or-later
// The font and colour text inputs kept by the fuzzer (fuzz/regressions/font_color
// and its seeds, fuzz/corpus/font_color) run through the same body as the fuzz
// target, in the ordinary build. The store's replays are in
// tests/store/engine/fuzz_regressions_test.cpp; these need the preferences code.

#include "../../fuzz/bodies/FontColorInput.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(FontColorFuzzRegressions, EveryKeptInputReadsOrIsRefused)
{
    const QString fuzz = QStringLiteral(KORVEL_TEST_DATA "/../../fuzz");
    QStringList inputs;
    for (const QString& kind : {QStringLiteral("regressions"), QStringLiteral("corpus")}) {
        const QDir folder(fuzz + QLatin1Char('/') + kind + QStringLiteral("/font_color"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            inputs << folder.filePath(name);
    }
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& path : inputs) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        fuzz::fontColorInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             std::size_t(bytes.size()));
    }
}

} // namespace
} // namespace korvel
