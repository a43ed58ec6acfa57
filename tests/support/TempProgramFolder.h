// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "store/SettingsFile.h"

namespace korvel::test {

// One disc for a test catalogue. A record date left invalid is written as
// 1 May 2024; an invalid return date and an empty comment are left out.
struct DiscRow
{
    QString nam;
    QString typ;
    QString gen;
    QString own;
    QString wher;
    QDate dat;
    QDate dat2;
    QString comm;
};

// A temporary program folder with its own base.ini (none until a test writes
// one) and a catalogue folder beside it, removed when the test ends.
class TempProgramFolder
{
public:
    TempProgramFolder();

    QString path() const;         // the program folder, ending in '/'
    QString catalogueDir() const; // <path>catalogue/
    QString settingsPath() const; // <path>base.ini
    SettingsFile settings() const;
    bool hasSettings() const;

    // A catalogue made through the engine's own create table and insert statements.
    void createCatalogue(const QString& fileName, const std::vector<DiscRow>& rows = {}) const;
    // base.ini names the catalogue (Base Dir, Base File) and the user (Owner, unless empty).
    void useCatalogue(const QString& fileName, const QString& owner = QStringLiteral("Я")) const;

private:
    QTemporaryDir dir_;
};

} // namespace korvel::test
