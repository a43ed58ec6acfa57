// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTime>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <sys/stat.h>

#include "store/Cp1251Text.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel {

namespace {

// What a profile-file read returns at most (a 2048-character buffer with its
// terminating zero).
constexpr qsizetype MaxValueLength = 2047;

// One line of the file, split from its line ending so that a rewrite can give
// every untouched line back exactly as it was read.
struct Line
{
    QString text;
    QString end; // "\r\n", "\n", "\r", or "" for a last line without one
};

// The whole file as lines. Korvel writes base.ini in UTF-8 (the values hold
// Russian text); a file that is not valid UTF-8 was made by the Windows build
// of the program and is read as cp1251, then written back as UTF-8.
struct Document
{
    QList<Line> lines;
    bool byteOrderMark = false;
    QString newline = QStringLiteral("\n"); // the file's own, for the lines we add
};

// Where each section and key is, found in one pass over the lines, so that a
// key read costs a lookup, not a walk of the file. Names are case-folded.
struct SectionIndex
{
    qsizetype header = -1;
    qsizetype end = -1;             // the next header line, or the line count
    QHash<QString, qsizetype> keys; // the first line of each key
};
struct Index
{
    QHash<QString, SectionIndex> sections; // the first section of each name counts
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The profile functions ignore blanks and tabs around names and values.
QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

Document parse(const QByteArray& raw)
{
    Document doc;
    QByteArrayView bytes(raw);
    const QByteArrayView bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        doc.byteOrderMark = true;
        bytes = bytes.sliced(bom.size());
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        doc.byteOrderMark = false;
        text = decodeCp1251(raw);
    }

    // A line ends in CR LF, LF or a lone CR (old Mac editors, a file cut short
    // after its CR): a CR is never part of a name or a value.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        Line line{text.sliced(start, end - start), QString()};
        if (end < text.size()) {
            const bool crlf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
            line.end = crlf ? QStringLiteral("\r\n") : QString(text[end]);
            end += line.end.size();
        }
        doc.lines.append(line);
        start = end;
    }
    if (!doc.lines.isEmpty() && !doc.lines.first().end.isEmpty())
        doc.newline = doc.lines.first().end;
    return doc;
}

QByteArray serialize(const Document& doc)
{
    qsizetype length = 0;
    for (const Line& line : doc.lines)
        length += line.text.size() + line.end.size();
    QString text;
    text.reserve(length);
    for (const Line& line : doc.lines) {
        text += line.text;
        text += line.end;
    }
    QByteArray bytes = text.toUtf8();
    if (doc.byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// "[name]" with blanks allowed inside and around; text after "]" is ignored.
std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']', 1);
    return trimBlanks(close < 0 ? QStringView(trimmed).sliced(1)
                                : QStringView(trimmed).sliced(1, close - 1));
}

struct KeyLine
{
    QString name;
    QString value;
    qsizetype valueStart = 0; // where the value begins in the line's text
};

// "name=value"; the value is everything after the first "=". Lines that start
// with ";" are comments.
std::optional<KeyLine> keyLine(const QString& line)
{
    const QString trimmed = trimBlanks(line);
    if (trimmed.startsWith(u';'))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    KeyLine key;
    key.name = trimBlanks(QStringView(line).first(equals));
    key.valueStart = equals + 1;
    while (key.valueStart < line.size() && isBlank(line[key.valueStart]))
        ++key.valueStart;
    key.value = trimBlanks(QStringView(line).sliced(equals + 1));
    return key;
}

// Where a key is, or would go. The first section of that name is the one that
// counts, as with the profile functions.
struct Location
{
    qsizetype section = -1;    // the header line
    qsizetype sectionEnd = -1; // the next header line, or the line count
    qsizetype key = -1;
    KeyLine found;
};

Location locate(const Document& doc, const QString& section, const QString& key)
{
    Location at;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const auto name = sectionName(doc.lines[i].text);
        if (!name)
            continue;
        if (at.section >= 0) {
            at.sectionEnd = i;
            break;
        }
        if (sameName(*name, section))
            at.section = i;
    }
    if (at.section < 0)
        return at;
    if (at.sectionEnd < 0)
        at.sectionEnd = doc.lines.size();
    for (qsizetype i = at.section + 1; i < at.sectionEnd; ++i) {
        auto line = keyLine(doc.lines[i].text);
        if (line && sameName(line->name, key)) {
            at.key = i;
            at.found = *line;
            break;
        }
    }
    return at;
}

Index buildIndex(const Document& doc)
{
    Index index;
    SectionIndex* current = nullptr;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const QString& text = doc.lines[i].text;
        if (const auto name = sectionName(text)) {
            if (current)
                current->end = i;
            const QString folded = name->toCaseFolded();
            if (index.sections.contains(folded)) {
                current = nullptr; // a later section of the same name does not count
            } else {
                current = &index.sections[folded];
                current->header = i;
            }
            continue;
        }
        if (!current)
            continue;
        // A quick test before the full split: most lines of a big file are keys.
        if (!text.contains(u'='))
            continue;
        if (const auto line = keyLine(text)) {
            const QString folded = line->name.toCaseFolded();
            if (!current->keys.contains(folded))
                current->keys.insert(folded, i);
        }
    }
    if (current)
        current->end = doc.lines.size();
    return index;
}

Location locate(const Document& doc, const Index& index, const QString& section, const QString& key)
{
    Location at;
    const auto found = index.sections.constFind(section.toCaseFolded());
    if (found == index.sections.cend())
        return at;
    at.section = found->header;
    at.sectionEnd = found->end;
    const auto line = found->keys.constFind(key.toCaseFolded());
    if (line == found->keys.cend())
        return at;
    at.key = *line;
    at.found = *keyLine(doc.lines[at.key].text);
    return at;
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

StoreError readError(const QString& path)
{
    return StoreError(
        StoreError::Kind::Permission,
        QStringLiteral("Не удалось прочитать файл настроек \"%1\": нет доступа к файлу.")
            .arg(displayPath(path)));
}

// The file system gives its reasons in English; the user reads a Russian one.
StoreError writeError(const QString& path, QFileDevice::FileError error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString cause;
    StoreError::Kind kind = StoreError::Kind::InputOutput;
    if (!folder.isDir())
        cause = QStringLiteral("папка \"%1\" не существует")
                    .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    else if (file.exists() && !file.isWritable())
        cause = QStringLiteral("файл доступен только для чтения");
    else if (!folder.isWritable())
        cause = QStringLiteral("папка \"%1\" доступна только для чтения")
                    .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    else if (error == QFileDevice::WriteError || error == QFileDevice::ResourceError)
        cause = QStringLiteral("ошибка записи на диск (возможно, диск заполнен)");
    else if (error == QFileDevice::RenameError)
        cause = QStringLiteral("не удалось заменить старый файл новым");
    else
        cause = QStringLiteral("файловая система отказала в записи");
    if (!folder.isDir())
        kind = StoreError::Kind::NotFound;
    else if (!file.isWritable() || !folder.isWritable())
        kind = StoreError::Kind::Permission;
    return StoreError(kind, QStringLiteral("Не удалось записать файл настроек \"%1\": %2.")
                                .arg(displayPath(path), cause));
}

std::atomic<int> fileReads{0};

// The file's bytes, or nullopt when there is no file. A file that exists but
// cannot be read is an error for a writer: writing on would lose its keys.
std::optional<QByteArray> loadBytes(const QString& path, bool forWriting)
{
    ++fileReads;
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (forWriting)
            throw readError(path);
        return std::nullopt;
    }
    return file.readAll();
}

// The parsed file, kept between uses while the file on disk is the one it was
// parsed from: same inode, size, time of last change and time of last status
// change (a chmod, a replace by rename, a write by another program all move
// one of them). A write of our own puts its result here, so the next read
// anywhere returns it without a parse.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

struct Parsed
{
    FileStamp stamp;
    std::shared_ptr<const Document> doc;
    std::shared_ptr<const Index> index;
};

QMutex cacheLock;
QHash<QString, Parsed>& cache()
{
    static QHash<QString, Parsed> parsed;
    return parsed;
}

// The file as a parsed document with its index, or nullopt when there is no
// file (or, for a reader, none it may read).
std::optional<Parsed> loadParsed(const QString& path, bool forWriting)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    const auto before = stampOf(path);
    if (before) {
        QMutexLocker locked(&cacheLock);
        const auto hit = cache().constFind(key);
        if (hit != cache().cend() && hit->stamp == *before)
            return *hit;
    }
    const auto bytes = loadBytes(path, forWriting);
    if (!bytes)
        return std::nullopt;
    Parsed parsed;
    auto doc = std::make_shared<Document>(parse(*bytes));
    parsed.index = std::make_shared<const Index>(buildIndex(*doc));
    parsed.doc = std::move(doc);
    // Kept only when the file did not change while it was read.
    const auto after = stampOf(path);
    if (before && after && *before == *after) {
        parsed.stamp = *after;
        QMutexLocker locked(&cacheLock);
        cache().insert(key, parsed);
    }
    return parsed;
}

// index: the document's index when the write moved no line, else null.
void remember(const QString& path, Document doc, std::shared_ptr<const Index> index)
{
    const auto stamp = stampOf(path);
    QMutexLocker locked(&cacheLock);
    const QString key = QFileInfo(path).absoluteFilePath();
    if (!stamp) {
        cache().remove(key);
        return;
    }
    auto shared = std::make_shared<const Document>(std::move(doc));
    if (!index)
        index = std::make_shared<const Index>(buildIndex(*shared));
    cache().insert(key, {*stamp, shared, std::move(index)});
}

void forget(const QString& path)
{
    QMutexLocker locked(&cacheLock);
    cache().remove(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key)
{
    const auto parsed = loadParsed(path, false);
    if (!parsed)
        return std::nullopt;
    const Location at = locate(*parsed->doc, *parsed->index, section, key);
    if (at.key < 0)
        return std::nullopt;
    return at.found.value.left(MaxValueLength);
}

// Whole number, 0x/0X for hexadecimal, as the profile functions read integers.
std::optional<qint64> parseWholeNumber(const QString& text)
{
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        value = static_cast<qint64>(digits.toUInt(&ok, 16));
    } else {
        value = text.toInt(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return value;
}

// A line break in a value would end its line and turn the rest into lines of
// their own (even a new section), so it is written as a blank.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

bool writesRefusedForTesting = false;
std::atomic<int> fileWrites{0};

void saveAtomically(const QString& path, const QByteArray& bytes)
{
    ++fileWrites;
    if (writesRefusedForTesting)
        throw StoreError(StoreError::Kind::Permission,
                         QStringLiteral("Не удалось записать файл настроек \"%1\": файл доступен "
                                        "только для чтения.")
                             .arg(displayPath(path)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(path, file.error());
    if (file.write(bytes) != bytes.size()) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        throw writeError(path, error);
    }
    if (!file.commit())
        throw writeError(path, file.error());
}

// Qt's long time formats (from CLDR) end in the time zone ("H:mm:ss t"); the
// long time of a desktop's regional settings has none, and Korvel shows the
// local time anyway.
QString longTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return trimBlanks(format);
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

void SettingsFile::refuseWritesForTesting(bool refuse)
{
    writesRefusedForTesting = refuse;
}

int SettingsFile::fileWritesForTesting()
{
    return fileWrites;
}

int SettingsFile::fileReadsForTesting()
{
    return fileReads;
}

bool SettingsFile::exists() const
{
    return QFileInfo::exists(path_);
}

QString SettingsFile::readText(const QString& section, const QString& key,
                               const QString& defaultValue) const
{
    return readValue(path_, section, key).value_or(defaultValue);
}

bool SettingsFile::readSwitch(const QString& section, const QString& key, bool defaultValue) const
{
    const auto text = readValue(path_, section, key);
    if (!text)
        return defaultValue;
    const auto number = parseWholeNumber(*text);
    return number ? *number != 0 : defaultValue;
}

// The system's format first; a '.' is accepted as well, so that a file written
// under a locale with a decimal point still gives its numbers (column widths)
// under one with a comma. Group separators are not accepted: "0,5" must never
// read as 5.
double SettingsFile::readNumber(const QString& section, const QString& key,
                                double defaultValue) const
{
    const auto text = readValue(path_, section, key);
    if (!text)
        return defaultValue;
    QLocale system;
    system.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = system.toDouble(*text, &ok);
    if (!ok) {
        QLocale point = QLocale::c();
        point.setNumberOptions(QLocale::RejectGroupSeparator);
        value = point.toDouble(*text, &ok);
    }
    if (!ok || !std::isfinite(value))
        return defaultValue;
    return value;
}

namespace {

// Puts one key's value into doc; false when the file holds it already. index
// is the document's index while no line has moved, else null. moved tells
// that a line was added.
bool putValue(Document& doc, const Index* index, const QString& section, const QString& key,
              const QString& value, bool& moved)
{
    const QString text = oneLine(value);
    const Location at = index ? locate(doc, *index, section, key) : locate(doc, section, key);

    auto endLastLine = [&doc](qsizetype line) {
        if (doc.lines[line].end.isEmpty())
            doc.lines[line].end = doc.newline;
    };
    const Line newKeyLine{key + u'=' + text, doc.newline};

    if (at.key >= 0 && at.found.value == text)
        return false; // unchanged: the file is left as it is, as the profile functions leave it
    if (at.key >= 0) {
        // In place: the name and the blanks around "=" stay as the file has them.
        Line& line = doc.lines[at.key];
        line.text = line.text.left(at.found.valueStart) + text;
        return true;
    }
    moved = true;
    if (at.section >= 0) {
        // After the section's last non-blank line, before any blank lines that
        // separate it from the next section.
        qsizetype last = at.sectionEnd - 1;
        while (last > at.section && trimBlanks(doc.lines[last].text).isEmpty())
            --last;
        endLastLine(last);
        doc.lines.insert(last + 1, newKeyLine);
    } else {
        if (!doc.lines.isEmpty()) {
            endLastLine(doc.lines.size() - 1);
            if (!trimBlanks(doc.lines.last().text).isEmpty())
                doc.lines.append({QString(), doc.newline});
        }
        doc.lines.append({u'[' + section + u']', doc.newline});
        doc.lines.append(newKeyLine);
    }
    return true;
}

} // namespace

void SettingsFile::writeText(const QString& section, const QString& key, const QString& value)
{
    SettingsBatch batch;
    batch.writeText(section, key, value);
    write(batch);
}

void SettingsFile::write(const SettingsBatch& batch)
{
    if (batch.empty())
        return;
    const auto before = loadParsed(path_, true);
    Document doc = before ? *before->doc : Document();
    bool moved = false;
    bool changed = false;
    for (const SettingsBatch::Entry& entry : batch.entries()) {
        const Index* index = before && !moved ? before->index.get() : nullptr;
        changed |= putValue(doc, index, entry.section, entry.key, entry.value, moved);
    }
    if (!changed)
        return;
    try {
        saveAtomically(path_, serialize(doc));
    } catch (...) {
        forget(path_);
        throw;
    }
    // Values replaced in place move no line, so the index still holds.
    remember(path_, std::move(doc), moved || !before ? nullptr : before->index);
}

void SettingsBatch::writeText(const QString& section, const QString& key, const QString& value)
{
    entries_.push_back({section, key, value});
}

void SettingsBatch::writeSwitch(const QString& section, const QString& key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsBatch::writeNumber(const QString& section, const QString& key, double value)
{
    writeText(section, key, SettingsFile::formatNumber(value));
}

void SettingsFile::writeSwitch(const QString& section, const QString& key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsFile::writeNumber(const QString& section, const QString& key, double value)
{
    writeText(section, key, formatNumber(value));
}

void SettingsFile::writeDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    writeText(section, key, formatDateTime(value));
}

QString SettingsFile::formatNumber(double value)
{
    QLocale system;
    system.setNumberOptions(QLocale::OmitGroupSeparator);
    return system.toString(value, 'g', 15);
}

QString SettingsFile::formatDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString date = ShortDate::toText(value.date());
    if (value.time() == QTime(0, 0))
        return date;
    return date + u' ' + value.time().toString(longTimeFormat());
}

} // namespace korvel
