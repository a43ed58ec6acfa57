// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "store/SettingsKeys.h"

namespace korvel {

class SettingsBatch;

// base.ini, read and written with the rules of a Windows profile file:
// sections and keys matched without regard to case, a key replaced in place
// or appended to its section, the reader's default for whatever is missing.
// Every call opens the file, does its one read or write and closes it again,
// so a value written anywhere is what the next read anywhere returns.
//
// Writes replace the file atomically (a new file beside it, then a rename), so
// base.ini is always either the old or the new file. A write the file system
// refuses throws StoreError naming the settings file.
class SettingsFile
{
public:
    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }
    bool exists() const;

    // A present key with an empty value reads as "", not as the default.
    // At most 2047 characters are returned.
    QString readText(const QString& section, const QString& key, const QString& defaultValue) const;
    // A whole number (0x/0X for hexadecimal), non-zero is on; anything else gives the default.
    bool readSwitch(const QString& section, const QString& key, bool defaultValue) const;
    // A number in the system's format; anything else gives the default.
    double readNumber(const QString& section, const QString& key, double defaultValue) const;

    void writeText(const QString& section, const QString& key, const QString& value);
    void writeSwitch(const QString& section, const QString& key, bool value); // "1" or "0"
    void writeNumber(const QString& section, const QString& key,
                     double value); // up to 15 significant digits
    // Short date, a blank and the long time; the time is left out at exactly midnight.
    void writeDateTime(const QString& section, const QString& key, const QDateTime& value);
    // The keys of one action, written together: the file is replaced once,
    // with all of them or (on a refusal) none.
    void write(const SettingsBatch& batch);

    // A key with its default and type (SettingsKeys.h): the stored value, or
    // the key's default.
    QString read(const SettingValue<QString>& key) const { return readText(key, key.defaultValue); }
    bool read(const SettingValue<bool>& key) const { return readSwitch(key, key.defaultValue); }
    void write(const SettingValue<QString>& key, const QString& value) { writeText(key, value); }
    void write(const SettingValue<bool>& key, bool value) { writeSwitch(key, value); }
    // A key is written only as its own type.
    void writeText(const SettingValue<bool>& key, const QString& value) = delete;
    void writeSwitch(const SettingValue<QString>& key, bool value) = delete;

    // By a key of SettingsKeys.h, with a default the caller gives: for keys
    // whose readers differ (Owner), and for checks that must tell a missing
    // key from its default.
    QString readText(SettingsKey key, const QString& defaultValue) const
    {
        return readText(key.section, key.name, defaultValue);
    }
    bool readSwitch(SettingsKey key, bool defaultValue) const
    {
        return readSwitch(key.section, key.name, defaultValue);
    }
    double readNumber(SettingsKey key, double defaultValue) const
    {
        return readNumber(key.section, key.name, defaultValue);
    }
    void writeText(SettingsKey key, const QString& value)
    {
        writeText(key.section, key.name, value);
    }
    void writeSwitch(SettingsKey key, bool value) { writeSwitch(key.section, key.name, value); }
    void writeNumber(SettingsKey key, double value) { writeNumber(key.section, key.name, value); }
    void writeDateTime(SettingsKey key, const QDateTime& value)
    {
        writeDateTime(key.section, key.name, value);
    }

    // Tests: every write fails as on a file the user may not write (root may
    // write any file, so a read-only file cannot show it).
    static void refuseWritesForTesting(bool refuse);
    // Tests: how many times a settings file was replaced in this process.
    static int fileWritesForTesting();
    // Tests: how many times a settings file was read from disk in this process.
    static int fileReadsForTesting();

    static QString formatNumber(double value);
    static QString formatDateTime(const QDateTime& value);

private:
    QString path_;
};

// Keys gathered for one write of base.ini (SettingsFile::write(batch)), in
// the order they are put into the file.
class SettingsBatch
{
public:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };

    void writeText(const QString& section, const QString& key, const QString& value);
    void writeSwitch(const QString& section, const QString& key, bool value);
    void writeNumber(const QString& section, const QString& key, double value);

    void write(const SettingValue<QString>& key, const QString& value) { writeText(key, value); }
    void write(const SettingValue<bool>& key, bool value) { writeSwitch(key, value); }
    void writeText(const SettingValue<bool>& key, const QString& value) = delete;
    void writeSwitch(const SettingValue<QString>& key, bool value) = delete;
    void writeText(SettingsKey key, const QString& value)
    {
        writeText(key.section, key.name, value);
    }
    void writeSwitch(SettingsKey key, bool value) { writeSwitch(key.section, key.name, value); }
    void writeNumber(SettingsKey key, double value) { writeNumber(key.section, key.name, value); }

    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace korvel
