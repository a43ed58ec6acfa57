// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace korvel {

class FileSystem;

// Where one memo's text lies in its memo file.
struct MemoSpan
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// A dBase III or IV memo file (.dbt): finding it, reading entries by block
// number, and the bytes of new entries and of a new file.
class MemoFile
{
public:
    // The memo file beside a table: same base name, .dbt in any letter case
    // (the exact case of the table's extension first). "" when there is none.
    static QString find(const FileSystem& files, const QString& tablePath);
    // The memo file name Korvel gives a table it creates, renames or copies:
    // .dbt in the letter case of the table's extension.
    static QString pathFor(const QString& tablePath);

    // The block size a memo file's header states (0 or 1 mean 512).
    static int blockSize(const QByteArray& header, const QString& path);
    // The next free block: the header's, or the end of the file when it says less.
    // A header that puts it past the end belongs to a cut or damaged file: a
    // new entry there would leave a gap that older pointers read as junk.
    static std::uint32_t nextFree(const QByteArray& header, qint64 fileSize, int blockSize,
                                  const QString& path);

    // The text of the entry at block (III or IV, told by the entry itself).
    // A pointer or entry outside the file is damage, reported for record.
    static MemoSpan locate(const QByteArray& memo, int blockSize, std::uint32_t block,
                           const QString& path, qint64 record);

    // A new, empty dBase IV memo file for a table.
    static QByteArray composeFile(const QString& tablePath);
    // The bytes of one entry, padded to whole blocks.
    static QByteArray composeEntry(const QByteArray& text, int blockSize, bool dBase3);
    // The new next-free field (4 bytes) for the header.
    static QByteArray composeNextFree(std::uint32_t block);

    // Refuses a write that would drop the memo pointers of a table whose memo
    // file (memoPath, the name it is looked for under) is missing.
    [[noreturn]] static void refuseWithoutFile(const QString& memoPath, const QString& tablePath);

    // Comments are stored with CR LF line breaks, as the Windows programs
    // sharing these files write them, and handed to the program with LF
    // whichever form the file holds, so the text it writes is the text it reads.
    static QString toStored(const QString& text);
    static QString fromStored(QString text);
};

} // namespace korvel
