// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/MemoFile.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace korvel {

namespace {

// Builds and reads the bytes of dBase III and IV memo files, keeping no state between calls. To
// read a comment, find gives the file, blockSize takes the unit from its header, and locate turns
// a record's block number into the span of the text. To add one, nextFree gives the block,
// composeEntry the padded bytes and composeNextFree the header field that moves past them. Only
// find and nameTable touch files; the rest work on bytes, names or text passed in. The mark below
// is written by composeEntry and looked for by locate, so both must keep using the same four
// bytes.
const char Dbase4EntryMark[4] = {char(0xFF), char(0xFF), 0x08, 0x00};

} // namespace

QString MemoFile::pathFor(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    // The comparison with toLower() keeps an extension without letters, such as 123, from counting
    // as upper case; it gets the lower-case dbt.
    const bool upper = !extension.isEmpty() && extension == extension.toUpper() &&
                       extension != extension.toLower();
    QString memoExtension = QStringLiteral("dbt");
    if (upper) {
        memoExtension = QStringLiteral("DBT");
    } else {
        // A mixed-case extension lends its case letter by letter (Dbf -> Dbt).
        for (int i = 0; i < qMin<qsizetype>(3, extension.size()); ++i) {
            if (extension.at(i).isUpper())
                memoExtension[i] = memoExtension.at(i).toUpper();
        }
    }
    // Cutting the name off the original path leaves the folder with its separator exactly as the
    // caller wrote it.
    const QString folder = tablePath.left(tablePath.size() - name.size());
    return folder + base + QLatin1Char('.') + memoExtension;
}

// Tries the exact name pathFor gives, then scans the folder for the same name in any letter case,
// so discs.dbf also finds Discs.DBT. With several such files the first one listed wins.
QString MemoFile::find(const FileSystem& files, const QString& tablePath)
{
    QString preferred = pathFor(tablePath);
    if (files.exists(preferred))
        return preferred;
    const QString folder = preferred.left(preferred.lastIndexOf(QLatin1Char('/')) + 1);
    const QString wanted = QFileInfo(preferred).fileName();
    for (const QString& name : files.fileNames(folder)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + name;
    }
    return {};
}

// The size check comes before the field is read, so a short header is reported as damage instead
// of being read past its end. A stated 1 gives the default size, a stated 64 stays 64.
int MemoFile::blockSize(const QByteArray& header, const QString& path)
{
    if (header.size() < dbf::MemoMinimumHeader) {
        damagedFile(path, atOffset(header.size()),
                    QStringLiteral("файл комментариев короче своего заголовка"));
    }
    const int size =
        qFromLittleEndian<std::uint16_t>(header.constData() + dbf::MemoBlockSizeOffset);
    // dBase III leaves this field unset; dBase IV and FoxPro store at least 32 here.
    return size < 32 ? dbf::MemoBlockSize : size;
}

// Reads the header without checking its length, so pass one that blockSize has accepted, along
// with the size it returned.
std::uint32_t MemoFile::nextFree(const QByteArray& header, qint64 fileSize, int blockSize,
                                 const QString& path)
{
    const std::uint32_t stated =
        qFromLittleEndian<std::uint32_t>(header.constData() + dbf::MemoNextFreeOffset);
    // Rounds up, so a partly filled last block counts as used: 1100 bytes in blocks of 512 end at
    // block 3. A header stating 2 then still yields 3, and one stating 4 is damage.
    const auto end = std::uint32_t((fileSize + blockSize - 1) / blockSize);
    if (stated > end) {
        damagedFile(path, atOffset(dbf::MemoNextFreeOffset),
                    QStringLiteral("свободный блок %1 за концом файла комментариев длиной %2 байт")
                        .arg(stated)
                        .arg(fileSize));
    }
    // Block 0 holds the header, so even an empty file yields 1.
    return qMax(qMax(stated, end), std::uint32_t(1));
}

// Checks that the block lies in the file, then lets the entry's first bytes choose the layout:
// marked entries carry their length, others run to an end mark. The span returned covers the text
// alone, without header or end mark.
MemoSpan MemoFile::locate(const QByteArray& memo, int blockSize, std::uint32_t block,
                          const Pointer& pointer)
{
    const QString& path = pointer.memoPath;
    // The place names the table too: the fault may lie in either file. It is
    // made only for a fault, as every comment read passes through here.
    const auto place = [&pointer] {
        // Records count from 0 in the pointer but from 1 in the message.
        return QStringLiteral("%1 таблицы %2")
            .arg(atRecord(pointer.record + 1), fileerrors::displayName(pointer.tablePath));
    };
    // Widened before multiplying: block 10,000,000 of 512 bytes starts at 5,120,000,000, which 32
    // bits cannot hold.
    const qint64 start = qint64(block) * blockSize;
    if (block == 0 || start >= memo.size()) {
        damagedFile(path, place(),
                    QStringLiteral("ссылка на блок %1 за концом файла комментариев длиной %2 байт")
                        .arg(block)
                        .arg(memo.size()));
    }
    const char* data = memo.constData();
    // The bounds test must stay first, as it keeps the comparison from reading past the end of the
    // memo.
    const bool marked =
        start + 4 <= memo.size() && std::equal(Dbase4EntryMark, Dbase4EntryMark + 4, data + start);
    if (marked) {
        // Read as dBase III text, an entry cut inside its header would change
        // meaning once the file grows behind it.
        if (start + dbf::MemoEntryHeaderSize > memo.size()) {
            damagedFile(path, place(),
                        QStringLiteral("заголовок комментария в блоке %1 обрывается концом файла")
                            .arg(block));
        }
        const std::uint32_t length = qFromLittleEndian<std::uint32_t>(data + start + 4);
        // The stated length counts the entry's header too. Refusing a smaller one keeps the
        // subtraction below from wrapping around to a huge unsigned length.
        if (length < std::uint32_t(dbf::MemoEntryHeaderSize) || start + length > memo.size()) {
            damagedFile(path, place(),
                        QStringLiteral("комментарий в блоке %1 длиной %2 байт выходит за конец "
                                       "файла")
                            .arg(block)
                            .arg(length));
        }
        return {std::uint32_t(start + dbf::MemoEntryHeaderSize),
                length - std::uint32_t(dbf::MemoEntryHeaderSize)};
    }
    // A pointer into the middle of an entry (another table's memo file, a
    // pointer torn by a power cut) would read that entry's bytes as a comment.
    if (pointer.dBase4) {
        damagedFile(path, place(),
                    QStringLiteral("ссылка на блок %1, с которого не начинается ни один "
                                   "комментарий")
                        .arg(block));
    }
    // dBase III: the text runs to the first 0x1A. Without one the entry would
    // run to the end of the file and take in whatever is appended behind it.
    const qint64 end = memo.indexOf(dbf::MemoDbase3End, start);
    if (end < 0) {
        damagedFile(path, place(),
                    QStringLiteral("комментарий в блоке %1 не завершён знаком конца (1A) до "
                                   "конца файла")
                        .arg(block));
    }
    // An end mark right at the start gives length 0, an empty comment.
    return {std::uint32_t(start), std::uint32_t(end - start)};
}

// Compares the stored name, cut at its first NUL, with the table's base name cut to the same field
// size, ignoring case. For discography.dbf a stored DISCOGRA is its own and gives "", while ALBUMS
// is returned as another table's.
QString MemoFile::otherTableNamed(const QByteArray& header, const QString& tablePath)
{
    if (header.size() < dbf::MemoNameOffset + dbf::MemoNameSize)
        return {};
    QByteArray stored = header.mid(dbf::MemoNameOffset, dbf::MemoNameSize);
    const qsizetype nul = stored.indexOf('\0');
    if (nul >= 0)
        stored.truncate(nul);
    stored = stored.trimmed();
    const QString base = QFileInfo(tablePath).completeBaseName();
    const QByteArray expected = base.toUpper().toLatin1().left(dbf::MemoNameSize).trimmed();
    // A '?' is refused because it commonly stands where a character had no Latin-1 form, so it
    // says nothing certain about the name.
    const auto plain = [](QByteArrayView name) {
        return std::all_of(name.cbegin(), name.cend(),
                           [](char c) { return c > ' ' && c < 0x7F && c != '?'; });
    };
    const bool basePlain =
        std::all_of(base.cbegin(), base.cend(), [](QChar c) { return c.unicode() < 0x7F; });
    // Korvel's table rebuild once left the name of its temporary table in the
    // memo files it put in place; those files belong to their tables.
    if (stored.isEmpty() || !plain(stored) || !basePlain ||
        stored.compare("TMPRRY", Qt::CaseInsensitive) == 0 ||
        stored.compare(expected, Qt::CaseInsensitive) == 0)
        return {};
    return QString::fromLatin1(stored);
}

// Upper case, cut to the field and padded with NULs: discs becomes DISCS and three NULs,
// discography becomes DISCOGRA. The result is the full field size whatever the name's length, so
// writing it never shifts the header's other fields.
QByteArray MemoFile::composeName(const QString& tablePath)
{
    const QString name = QFileInfo(tablePath).completeBaseName().toUpper();
    QByteArray bytes = name.toLatin1().left(dbf::MemoNameSize);
    bytes.append(dbf::MemoNameSize - bytes.size(), '\0');
    return bytes;
}

// Leaves a file with a short header untouched, and writes nothing when the name already matches
// byte for byte. Otherwise it overwrites the name field in place and syncs, so the new name is
// durable on return.
void MemoFile::nameTable(FileSystem& files, const QString& memoPath, const QString& tablePath)
{
    const QByteArray header = files.read(memoPath, 0, dbf::MemoMinimumHeader);
    const QByteArray name = composeName(tablePath);
    if (header.size() < dbf::MemoMinimumHeader ||
        header.mid(dbf::MemoNameOffset, dbf::MemoNameSize) == name)
        return;
    files.write(memoPath, dbf::MemoNameOffset, name);
    files.sync(memoPath);
}

// The header fills block 0, so the first free block is 1. That is also where nextFree puts the end
// of a file of exactly one block.
QByteArray MemoFile::composeFile(const QString& tablePath)
{
    QByteArray header(dbf::MemoBlockSize, '\0');
    qToLittleEndian<std::uint32_t>(1, header.data() + dbf::MemoNextFreeOffset);
    header.replace(dbf::MemoNameOffset, dbf::MemoNameSize, composeName(tablePath));
    qToLittleEndian<std::uint16_t>(dbf::MemoBlockSize, header.data() + dbf::MemoBlockSizeOffset);
    return header;
}

QByteArray MemoFile::composeEntry(const QByteArray& text, int blockSize, bool dBase3)
{
    QByteArray entry;
    if (dBase3) {
        // Reading stops at the first of the two end marks; the second is not part of the text
        // either.
        entry = text + QByteArray(2, dbf::MemoDbase3End);
    } else {
        entry.resize(dbf::MemoEntryHeaderSize);
        std::copy(Dbase4EntryMark, Dbase4EntryMark + 4, entry.data());
        // The length includes the entry header, which locate takes off again.
        qToLittleEndian<std::uint32_t>(std::uint32_t(text.size() + dbf::MemoEntryHeaderSize),
                                       entry.data() + 4);
        entry += text;
        // Outside the stated length: readers that stop at 0x1F (python's
        // dbfread) see the text alone, readers that honour the length never see it.
        entry += dbf::MemoTextEnd;
    }
    // Rounds up to whole blocks, so the next entry starts on a block boundary. A dBase III text of
    // 600 bytes has 602 with its marks and takes 1024 in blocks of 512.
    const qsizetype padded = (entry.size() + blockSize - 1) / blockSize * blockSize;
    entry.append(padded - entry.size(), '\0');
    return entry;
}

void MemoFile::refuseWithoutFile(const QString& memoPath, const QString& tablePath)
{
    throw StoreError(
        StoreError::Kind::NotFound,
        QStringLiteral("Не найден файл комментариев %1 таблицы %2: комментарии не показываются, "
                       "а изменения, при которых они пропали бы, не выполняются. Верните файл "
                       "на место.")
            .arg(fileerrors::displayName(memoPath), fileerrors::displayName(tablePath)),
        StoreError::About::MemoFile);
}

// Adds a CR only before an LF that lacks one, so existing CR LF pairs are not doubled: "a\nb\r\nc"
// becomes "a\r\nb\r\nc".
QString MemoFile::toStored(const QString& text)
{
    if (!text.contains(u'\n'))
        return text;
    QString stored;
    stored.reserve(text.size() + text.count(u'\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            stored += u'\r';
        stored += c;
    }
    return stored;
}

// Only whole CR LF pairs change; a CR standing alone is kept.
QString MemoFile::fromStored(QString text)
{
    if (text.contains(u'\r'))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Little-endian, as nextFree reads the field.
QByteArray MemoFile::composeNextFree(std::uint32_t block)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<std::uint32_t>(block, bytes.data());
    return bytes;
}

} // namespace korvel
