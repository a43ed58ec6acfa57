// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as base.ini: the reader must answer every key (a value or the
// default) and never fail; a write of one key must read back as written and
// leave every other key reading as before.

#include "FuzzCheck.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"
#include "store/engine/StoreError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel::fuzz {

namespace settings_input {

// A folder of the process's own, in memory where the system offers one.
inline const QString& iniPath()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/korvel-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/korvel-fuzz-XXXXXX"));
    static const QString path = folder.path() + QStringLiteral("/base.ini");
    return path;
}

inline const std::array<SettingsKey, 6> ReadKeys = {
    settings::BaseDir,   settings::BaseFile, settings::Owner,
    settings::TableFont, settings::Color,    SettingsKey{settings::ColumnWidthSection, "0"}};

inline std::array<QString, ReadKeys.size()> readAll(const SettingsFile& file)
{
    std::array<QString, ReadKeys.size()> values;
    for (size_t i = 0; i < ReadKeys.size(); ++i)
        values[i] = file.readText(ReadKeys[i], QStringLiteral("<default>"));
    return values;
}

} // namespace settings_input

inline void settingsInput(const std::uint8_t* data, std::size_t size)
{
    using namespace settings_input;
    const QString& path = iniPath();
    {
        QFile file(path);
        KORVEL_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
                          "the fuzz base.ini can be written");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SettingsFile settings(path);
    const auto before = readAll(settings);
    settings.readSwitch(settings::ConfirmExit, true);
    settings.readNumber(settings::Mode, 1.5);
    for (const QString& value : before)
        KORVEL_FUZZ_CHECK(value.size() <= 2047, "a value reads as at most 2047 characters");

    const QString written = QStringLiteral("Проверка = значение; 1");
    try {
        settings.writeText(settings::LastType, written);
    } catch (const StoreError&) {
        KORVEL_FUZZ_CHECK(false, "a write to a writable base.ini succeeds");
    }
    KORVEL_FUZZ_CHECK(settings.readText(settings::LastType, QString()) == written,
                      "a written key reads back as written");
    const auto after = readAll(settings);
    for (size_t i = 0; i < ReadKeys.size(); ++i) {
        if (after[i] != before[i]) {
            std::fprintf(stderr, "[%s] %s was \"%s\", is \"%s\"\n", ReadKeys[i].section,
                         ReadKeys[i].name, before[i].toUtf8().toPercentEncoding(" ").constData(),
                         after[i].toUtf8().toPercentEncoding(" ").constData());
        }
    }
    KORVEL_FUZZ_CHECK(after == before, "a write leaves every other key as it was");
}

} // namespace korvel::fuzz
