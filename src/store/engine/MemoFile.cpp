// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/MemoFile.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QFileInfo>
#include <QtEndian>

namespace korvel {

namespace {

const char Dbase4EntryMark[4] = {char(0xFF), char(0xFF), 0x08, 0x00};

} // namespace

QString MemoFile::pathFor(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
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
    const QString folder = tablePath.left(tablePath.size() - name.size());
    return folder + base + QLatin1Char('.') + memoExtension;
}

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

int MemoFile::blockSize(const QByteArray& header, const QString& path)
{
    if (header.size() < dbf::MemoMinimumHeader) {
        damagedFile(path, atOffset(header.size()),
                    QStringLiteral("файл примечаний короче своего заголовка"));
    }
    const int size =
        qFromLittleEndian<std::uint16_t>(header.constData() + dbf::MemoBlockSizeOffset);
    // dBase III leaves this field unset; dBase IV and FoxPro store at least 32 here.
    return size < 32 ? dbf::MemoBlockSize : size;
}

std::uint32_t MemoFile::nextFree(const QByteArray& header, qint64 fileSize, int blockSize,
                                 const QString& path)
{
    const std::uint32_t stated =
        qFromLittleEndian<std::uint32_t>(header.constData() + dbf::MemoNextFreeOffset);
    const auto end = std::uint32_t((fileSize + blockSize - 1) / blockSize);
    if (stated > end) {
        damagedFile(path, atOffset(dbf::MemoNextFreeOffset),
                    QStringLiteral("свободный блок %1 за концом файла примечаний длиной %2 байт")
                        .arg(stated)
                        .arg(fileSize));
    }
    return qMax(qMax(stated, end), std::uint32_t(1));
}

MemoSpan MemoFile::locate(const QByteArray& memo, int blockSize, std::uint32_t block,
                          const QString& path, qint64 record)
{
    const qint64 start = qint64(block) * blockSize;
    if (block == 0 || start >= memo.size()) {
        damagedFile(path, atRecord(record + 1),
                    QStringLiteral("ссылка на блок примечаний %1 за пределами файла примечаний "
                                   "длиной %2 байт")
                        .arg(block)
                        .arg(memo.size()));
    }
    const char* data = memo.constData();
    if (start + 4 <= memo.size() &&
        std::equal(Dbase4EntryMark, Dbase4EntryMark + 4, data + start)) {
        // Read as dBase III text, an entry cut inside its header would change
        // meaning once the file grows behind it.
        if (start + dbf::MemoEntryHeaderSize > memo.size()) {
            damagedFile(path, atOffset(start),
                        QStringLiteral("заголовок примечания записи %1 обрывается концом файла")
                            .arg(record + 1));
        }
        const std::uint32_t length = qFromLittleEndian<std::uint32_t>(data + start + 4);
        if (length < std::uint32_t(dbf::MemoEntryHeaderSize) || start + length > memo.size()) {
            damagedFile(path, atOffset(start),
                        QStringLiteral("примечание записи %1 длиной %2 байт выходит за конец файла")
                            .arg(record + 1)
                            .arg(length));
        }
        return {std::uint32_t(start + dbf::MemoEntryHeaderSize),
                length - std::uint32_t(dbf::MemoEntryHeaderSize)};
    }
    // dBase III: the text runs to the first 0x1A (or to the end of the file).
    qint64 end = memo.indexOf(dbf::MemoDbase3End, start);
    if (end < 0)
        end = memo.size();
    return {std::uint32_t(start), std::uint32_t(end - start)};
}

QByteArray MemoFile::composeFile(const QString& tablePath)
{
    QByteArray header(dbf::MemoBlockSize, '\0');
    qToLittleEndian<std::uint32_t>(1, header.data() + dbf::MemoNextFreeOffset);
    const QString name = QFileInfo(tablePath).completeBaseName().toUpper();
    const QByteArray base = name.toLatin1().left(dbf::MemoNameSize);
    header.replace(dbf::MemoNameOffset, base.size(), base);
    qToLittleEndian<std::uint16_t>(dbf::MemoBlockSize, header.data() + dbf::MemoBlockSizeOffset);
    return header;
}

QByteArray MemoFile::composeEntry(const QByteArray& text, int blockSize, bool dBase3)
{
    QByteArray entry;
    if (dBase3) {
        entry = text + QByteArray(2, dbf::MemoDbase3End);
    } else {
        entry.resize(dbf::MemoEntryHeaderSize);
        std::copy(Dbase4EntryMark, Dbase4EntryMark + 4, entry.data());
        qToLittleEndian<std::uint32_t>(std::uint32_t(text.size() + dbf::MemoEntryHeaderSize),
                                       entry.data() + 4);
        entry += text;
        // Outside the stated length: readers that stop at 0x1F (python's
        // dbfread) see the text alone, readers that honour the length never see it.
        entry += dbf::MemoTextEnd;
    }
    const qsizetype padded = (entry.size() + blockSize - 1) / blockSize * blockSize;
    entry.append(padded - entry.size(), '\0');
    return entry;
}

void MemoFile::refuseWithoutFile(const QString& memoPath, const QString& tablePath)
{
    throw StoreError(
        StoreError::Kind::NotFound,
        QStringLiteral("Не найден файл примечаний %1 таблицы %2: примечания не показываются, "
                       "а изменения, при которых они пропали бы, не выполняются. Верните файл "
                       "на место.")
            .arg(fileerrors::displayName(memoPath), fileerrors::displayName(tablePath)));
}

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

QString MemoFile::fromStored(QString text)
{
    if (text.contains(u'\r'))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QByteArray MemoFile::composeNextFree(std::uint32_t block)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<std::uint32_t>(block, bytes.data());
    return bytes;
}

} // namespace korvel
