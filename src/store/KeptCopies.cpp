// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/KeptCopies.h"

#include "store/LoanStatements.h"

#include "store/CatalogueFileNames.h"
#include "store/CatalogueFiles.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvel::kept_copies {

namespace {

// Keeps copies of a catalogue's files in one folder per copy and reads them back as a list. keep()
// makes the folder, links or copies the files into it, writes the description last and then prunes
// the older copies. list() goes through the same folders and has describe() check each against its
// description. The folder names and the description are the only state shared between the two
// sides, so the names, keys and codes written by keep() must stay those that copyFolders() and
// describe() expect.
const QString Description = QStringLiteral("copy.ini");
// Fixed width, largest unit first, so sorting folder names as text sorts them by time; describe()
// cuts the same 19 characters off a name to get the time back.
const QString TimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

struct ReasonName
{
    Reason reason;
    const char* code; // in the copy's folder name and description
    const char* text; // UTF-8
};

// The codes are stored on disk: after a change of code, copies described with the old one would be
// read as Reason::Pack. A new Reason needs a row here, or codeOf() and reasonText() return an
// empty string for it.
constexpr ReasonName ReasonNames[] = {
    {Reason::Pack, "pack", "перед упаковкой"},
    {Reason::Upgrade, "upgrade", "перед обновлением структуры"},
    {Reason::Conversion, "conversion", "перед преобразованием"},
    {Reason::Import, "import", "перед импортом"},
    {Reason::Restore, "restore", "перед восстановлением"},
};

QString codeOf(Reason reason)
{
    for (const ReasonName& name : ReasonNames) {
        if (name.reason == reason)
            return QString::fromLatin1(name.code);
    }
    return {};
}

std::optional<Reason> reasonOf(const QString& code)
{
    for (const ReasonName& name : ReasonNames) {
        if (code == QLatin1String(name.code))
            return name.reason;
    }
    return std::nullopt;
}

[[noreturn]] void failed(const QString& where, const QString& cause)
{
    throw StoreError(StoreError::Kind::InputOutput,
                     QStringLiteral("Не удалось сохранить копию базы данных в %1: %2.")
                         .arg(QDir::toNativeSeparators(where), cause));
}

// The file at from under a second name at to: a hard link where both share a
// file system, else a copy synced to disk.
void keepFile(const QString& from, const QString& to, Afterwards afterwards)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // A link shares the bytes of the original, which holds only while the original is later
    // replaced by a rename; a write in place would change the copy too.
    if (afterwards == Afterwards::Replaced) {
        if (::link(source.constData(), target.constData()) == 0)
            return;
        const int linkError = errno;
        // These four errors mean that a link is not possible here (another file system, links
        // unsupported or not permitted, too many links), so copying may still work. Other errors
        // end the keeping.
        if (linkError != EXDEV && linkError != EPERM && linkError != EMLINK && linkError != ENOTSUP)
            failed(to, QString::fromLocal8Bit(std::strerror(linkError)));
    }
    if (!QFile::copy(from, to))
        failed(to, QStringLiteral("файл %1 не скопирован").arg(QDir::toNativeSeparators(from)));
    // QFile::copy() does not wait for the disk, so the new file is opened again just to sync it; a
    // read-only descriptor is enough for fsync().
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        failed(to, QString::fromLocal8Bit(std::strerror(errno)));
}

QHash<QString, QString> readDescription(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        // Splits at the first '=', so a value may hold more of them: "table=a=b.dbf" gives the key
        // "table" and the value "a=b.dbf". Lines without a key are passed over.
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

KeptCopy describe(const QString& folder)
{
    KeptCopy copy;
    copy.folder = folder;
    const QString name = QDir(folder).dirName();
    // Taken from the folder's name first, so that a copy without a description still has a time to
    // show.
    copy.time = QDateTime::fromString(name.left(TimeFormat.size()), TimeFormat);
    const QHash<QString, QString> values = readDescription(folder + Description);
    if (values.isEmpty()) {
        copy.problem = QStringLiteral("нет описания копии");
        return copy;
    }
    copy.time = QDateTime::fromString(values.value(QStringLiteral("time")), Qt::ISODateWithMs);
    copy.reason = reasonOf(values.value(QStringLiteral("reason"))).value_or(Reason::Pack);
    copy.discs = values.value(QStringLiteral("discs")).toLongLong();
    copy.table = values.value(QStringLiteral("table"));
    copy.memo = values.value(QStringLiteral("memo"));
    copy.history = values.value(QStringLiteral("history"));
    // A missing size entry reads as 0, so it matches only an empty file.
    const auto sizeIs = [&](const QString& file, const QString& key) {
        const QFileInfo info(folder + file);
        return info.isFile() && info.size() == values.value(key).toLongLong();
    };
    // An empty memo or history name means the catalogue had none when it was kept, so only a file
    // that was named has to be there with its recorded size. The table itself is required.
    const bool present =
        !copy.table.isEmpty() && sizeIs(copy.table, QStringLiteral("tableSize")) &&
        (copy.memo.isEmpty() || sizeIs(copy.memo, QStringLiteral("memoSize"))) &&
        (copy.history.isEmpty() || sizeIs(copy.history, QStringLiteral("historySize")));
    if (!present || catalogue_files::namedFileProblem(folder + copy.table) !=
                        catalogue_files::NamedFileProblem::None) {
        copy.problem = QStringLiteral("файлы копии повреждены или отсутствуют");
        return copy;
    }
    copy.sound = true;
    return copy;
}

// The copies' folders of a catalogue, newest first.
QStringList copyFolders(const QString& root, const QString& folder, const QString& table)
{
    const QString base = catalogueFolder(root, folder, table);
    QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted by name is oldest first; reversed, the newest leads, which prune() relies on when it
    // removes from the end.
    std::reverse(names.begin(), names.end());
    for (QString& name : names)
        name = base + name + QLatin1Char('/');
    return names;
}

} // namespace

QString reasonText(Reason reason)
{
    for (const ReasonName& name : ReasonNames) {
        if (name.reason == reason)
            return QString::fromUtf8(name.text);
    }
    return {};
}

QString defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Korvel/copies/");
}

Place configuredPlace(const SettingsFile& settings)
{
    const double count = settings.readNumber(settings::BackupCount, settings::BackupCountDefault);
    Place place;
    place.root = defaultRoot();
    // 0 is let through and turns keeping off in keep(). Values outside 0 to 1000 give the default,
    // as does NaN, which fails both comparisons; a fraction is cut, 3.7 to 3.
    place.count = count >= 0 && count <= 1000 ? int(count) : settings::BackupCountDefault;
    return place;
}

// The readable part drops the last suffix and replaces characters unfit for a plain name: "my
// discs.dbf" gives "my_discs-" and 12 hex digits of the folder's hash. Changing either part would
// leave the existing copies under a name that is no longer looked up.
QString catalogueFolder(const QString& root, const QString& folder, const QString& table)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString name = QFileInfo(table).completeBaseName();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            c = u'_';
    }
    return root + name + QLatin1Char('-') + QString::fromLatin1(hash) + QLatin1Char('/');
}

KeptCopy keep(const Place& place, const QString& folder, const QString& table, Reason reason,
              qint64 discs, const QDateTime& now, Afterwards afterwards)
{
    // With keeping turned off the result is a blank KeptCopy: its folder is empty, so discard()
    // ignores it, and sound stays false.
    if (place.root.isEmpty() || place.count <= 0)
        return {};
    const QString base = catalogueFolder(place.root, folder, table);
    if (!QDir().mkpath(base))
        failed(base, QStringLiteral("папка не создана"));
    QString name = now.toString(TimeFormat) + QLatin1Char('-') + codeOf(reason);
    // Two copies with the same millisecond and reason get "-2", "-3" and so on, instead of sharing
    // a folder.
    for (int n = 2; QFileInfo::exists(base + name); ++n)
        name = now.toString(TimeFormat) + QLatin1Char('-') + codeOf(reason) + QLatin1Char('-') +
               QString::number(n);
    const QString target = base + name + QLatin1Char('/');
    if (!QDir().mkdir(target))
        failed(target, QStringLiteral("папка не создана"));

    KeptCopy copy;
    copy.folder = target;
    copy.time = now;
    copy.reason = reason;
    copy.discs = discs;
    copy.table = table;
    // From here on a failure must take the new folder with it, so everything that fills it runs
    // inside the try.
    try {
        RealFileSystem files;
        copy.memo = catalogue_names::existingMemo(files, folder, table);
        keepFile(folder + table, target + table, afterwards);
        if (!copy.memo.isEmpty())
            keepFile(folder + copy.memo, target + copy.memo, afterwards);
        // The loan history goes with its catalogue. Loans append to it in
        // place, so the copy always has bytes of its own.
        const QString history = loans::historyTableFor(table);
        if (QFileInfo(folder + history).isFile()) {
            copy.history = history;
            keepFile(folder + history, target + history, Afterwards::WrittenInPlace);
        }
        // QSaveFile puts the file under its name only on commit(), so an interrupted keep leaves a
        // folder without a description, which describe() reports as a problem.
        QSaveFile description(target + Description);
        if (!description.open(QIODevice::WriteOnly | QIODevice::Text))
            failed(target, description.errorString());
        QTextStream out(&description);
        out.setEncoding(QStringConverter::Utf8);
        // The sizes are read from the files in the copy, since those are what describe() measures
        // later.
        out << "time=" << now.toString(Qt::ISODateWithMs) << '\n'
            << "reason=" << codeOf(reason) << '\n'
            << "discs=" << discs << '\n'
            << "table=" << table << '\n'
            << "tableSize=" << QFileInfo(target + table).size() << '\n'
            << "memo=" << copy.memo << '\n'
            << "memoSize=" << (copy.memo.isEmpty() ? 0 : QFileInfo(target + copy.memo).size())
            << '\n'
            << "history=" << copy.history << '\n'
            << "historySize="
            << (copy.history.isEmpty() ? 0 : QFileInfo(target + copy.history).size()) << '\n';
        // The stream has a buffer of its own; its text must reach the file before commit() closes
        // it.
        out.flush();
        if (!description.commit())
            failed(target, description.errorString());
    } catch (...) {
        QDir(target).removeRecursively();
        throw;
    }
    copy.sound = true;
    // Runs once the new copy is complete, which counts among those kept: with a count of 10 and 10
    // older copies, the oldest goes.
    prune(place.root, folder, table, place.count);
    return copy;
}

std::vector<KeptCopy> list(const QString& root, const QString& folder, const QString& table)
{
    std::vector<KeptCopy> copies;
    for (const QString& copyFolder : copyFolders(root, folder, table))
        copies.push_back(describe(copyFolder));
    return copies;
}

void discard(const KeptCopy& copy)
{
    // An empty path would make QDir stand for the working directory, and that would be removed.
    if (!copy.folder.isEmpty())
        QDir(copy.folder).removeRecursively();
}

void prune(const QString& root, const QString& folder, const QString& table, int count)
{
    const QStringList folders = copyFolders(root, folder, table);
    // Skips the newest count folders: with 12 folders and a count of 10, indexes 10 and 11 go. A
    // negative count is taken as 0 and removes them all.
    for (qsizetype i = std::max(count, 0); i < folders.size(); ++i)
        QDir(folders[i]).removeRecursively();
}

} // namespace korvel::kept_copies
