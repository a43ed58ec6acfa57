// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "store/engine/StoreError.h"
#include "store/import/SourceCharset.h"

namespace korvel::import {

// A dBase table of another program, read for an import only: dBase III and IV,
// FoxPro and Visual FoxPro, with a .dbt or .fpt memo file beside it. Every
// column is read as text: dates as the program writes them, numbers and
// logical values as their digits and «Да»/«Нет», memos as their text. A
// column the header names twice is read by its position like any other.
// One record is held at a time; damage throws StoreError naming the file and
// the record.
class SourceTable
{
public:
    // charset: the text's character set; none reads the language driver byte,
    // and takes UTF-8 when the text's bytes are UTF-8 whatever that byte says.
    SourceTable(const QString& path, std::optional<SourceCharset> charset);
    ~SourceTable();

    QStringList columns() const;
    SourceCharset charset() const { return charset_; }

    // The next live record's values, one per column; false at the end.
    // number: the record's place in the file, from 1, deleted records counted.
    bool next(QStringList& values, qint64& number);
    qint64 size() const { return fileSize_; }
    qint64 consumed() const;

    // Whether a file's first bytes look like a dBase table.
    static bool looksLikeTable(const QByteArray& first32);

private:
    struct Column
    {
        QString name;
        char type = 'C';
        int offset = 0;
        int length = 0;
        int decimals = 0;
    };
    enum class MemoKind { None, Dbase3, Dbase4, Fox };

    [[noreturn]] void damaged(const QString& what,
                              StoreError::About about = StoreError::About::Other) const;
    [[noreturn]] void damagedRecord(qint64 record, const QString& what,
                                    StoreError::About about = StoreError::About::Other) const;
    void openMemo();
    QString valueOf(const Column& column, const char* bytes, qint64 record);
    QString memoText(const QByteArray& pointer, qint64 record, bool binaryPointer);
    void guessCharset();

    QString path_;
    QString name_;
    QFile file_;
    qint64 fileSize_ = 0;
    std::uint8_t version_ = 0;
    std::uint8_t languageDriver_ = 0;
    qint64 count_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
    std::vector<Column> columns_;
    qint64 nextRecord_ = 0;
    QByteArray chunk_;
    qint64 chunkFirst_ = 0;
    qint64 chunkCount_ = 0;

    std::unique_ptr<QFile> memo_;
    QString memoName_;
    MemoKind memoKind_ = MemoKind::None;
    qint64 memoBlock_ = 512;
    bool hasMemoColumns_ = false;
    SourceCharset charset_ = SourceCharset::Cp1251;
};

} // namespace korvel::import
