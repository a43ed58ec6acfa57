// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace korvel {

class TextCodec;

// Compares a table's stored bytes without regard to letter case, Cyrillic
// included, and with «ё» taken for «е», as a Russian reader writes them:
// every byte of the code page maps to one byte that stands for all the
// letters folding alike.
class CaseFold
{
public:
    static const CaseFold& of(const TextCodec& codec);

    // The folded bytes of text; nullopt when a character folds to nothing the
    // code page holds (then no stored text can start with it).
    std::optional<QByteArray> fold(const QString& text) const;
    // Whether stored starts with folded (as fold() gave it).
    bool startsWith(QByteArrayView stored, QByteArrayView folded) const
    {
        if (stored.size() < folded.size())
            return false;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            if (table_[uchar(stored[i])] != uchar(folded[i]))
                return false;
        }
        return true;
    }

    // One letter, and a text, as quick search compares them.
    static char32_t foldLetter(char32_t letter);
    static QString foldText(const QString& text);

private:
    explicit CaseFold(const TextCodec& codec);

    std::array<uchar, 256> table_{};
    std::array<char32_t, 256> letters_{}; // the folded letter each byte stands for
};

} // namespace korvel
