// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/CaseFold.h"

#include "store/engine/TextCodec.h"

#include <QHash>
#include <memory>
#include <mutex>

namespace korvel {

// Folds letters, texts and code page bytes by one rule, lower case with ё taken for е, so that
// they compare alike. The constructor tabulates the rule for all 256 bytes, of() keeps one such
// table per codec address, and fold() searches it for a text's bytes.
char32_t CaseFold::foldLetter(char32_t letter)
{
    const char32_t folded = QChar::toCaseFolded(letter);
    // Capital Ё is already ё here, so one test covers both.
    return folded == U'ё' ? U'е' : folded;
}

QString CaseFold::foldText(const QString& text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(char16_t(foldLetter(text.at(i).unicode())));
    return folded;
}

CaseFold::CaseFold(const TextCodec& codec)
{
    // Each byte maps to the first byte whose letter folds the same way.
    QHash<char32_t, uchar> first;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString text = codec.decode(&byte, 1);
        const char32_t letter = foldLetter(text.at(0).unicode());
        letters_[size_t(b)] = letter;
        const auto it = first.constFind(letter);
        // The lowest byte of a group stands for it: with A at 0x41 and a at 0x61, both get 0x41.
        table_[size_t(b)] = it == first.cend() ? uchar(b) : *it;
        if (it == first.cend())
            first.insert(letter, uchar(b));
    }
}

const CaseFold& CaseFold::of(const TextCodec& codec)
{
    static std::mutex guard;
    static QHash<const TextCodec*, std::shared_ptr<const CaseFold>> made;
    const std::lock_guard<std::mutex> lock(guard);
    auto& slot = made[&codec];
    if (!slot)
        slot.reset(new CaseFold(codec));
    // The object is on the heap, so the reference stays valid when the hash grows and moves its
    // pointers.
    return *slot;
}

std::optional<QByteArray> CaseFold::fold(const QString& text) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char32_t letter = foldLetter(c.unicode());
        int found = -1;
        for (int b = 0; b < 256 && found < 0; ++b) {
            if (letters_[size_t(b)] == letter)
                found = table_[size_t(b)];
        }
        // One unmatched character fails the whole text; an empty text gives empty bytes, not
        // nullopt.
        if (found < 0)
            return std::nullopt;
        bytes.append(char(found));
    }
    return bytes;
}

} // namespace korvel
