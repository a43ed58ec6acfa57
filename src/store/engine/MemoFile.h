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

    // Where a pointer of a table's record leads, for reading and for the
    // damage texts, which name both files.
    struct Pointer
    {
        const QString& memoPath;
        const QString& tablePath;
        qint64 record; // from 0
        // A dBase IV table (version 0x8B): every pointed block must start an
        // entry (FF FF 08 00 and a length that fits). In a dBase III table
        // the entry tells its layout, and dBase III text must end in 0x1A.
        bool dBase4;
    };
    // The text of the entry at block. A pointer outside the file, or one that
    // does not land on the start of a whole entry, is damage.
    static MemoSpan locate(const QByteArray& memo, int blockSize, std::uint32_t block,
                           const Pointer& pointer);

    // The table a dBase IV memo header names (bytes 8-15), when it names
    // another table than tablePath; "" when it names this one, names none,
    // or holds a name that cannot be compared (not plain ASCII).
    static QString otherTableNamed(const QByteArray& header, const QString& tablePath);
    // The 8 name bytes a memo header of tablePath holds.
    static QByteArray composeName(const QString& tablePath);
    // After Korvel copied, renamed or built a memo file for tablePath: its
    // header is given tablePath's name (when it holds another), so the file
    // is not taken for another table's.
    static void nameTable(FileSystem& files, const QString& memoPath, const QString& tablePath);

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
