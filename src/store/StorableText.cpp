// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StorableText.h"

#include "store/CatalogueStatements.h"
#include "store/engine/StoreError.h"
#include "store/engine/TextCodec.h"

namespace korvel::records {

namespace {

// The text pointer borrows from the caller's disc, so a Field is valid only while that disc lives.
struct Field
{
    const QString* text;
    const char* where; // "в названии диска"
};

// Checks the fields in list order and throws at the first character the codec cannot encode, so
// one error names one field even when several are bad.
void refuseFirstUnstorable(std::initializer_list<Field> fields)
{
    const TextCodec& codec = TextCodec::cp1251();
    for (const Field& field : fields) {
        const TextCodec::Encoded encoded = codec.encode(*field.text);
        if (encoded.badAt < 0)
            continue;
        const QString& text = *field.text;
        // A character beyond U+FFFF takes two QChars; both are taken so the message does not show
        // half a pair.
        const QString letter =
            text.mid(encoded.badAt, text.at(encoded.badAt).isHighSurrogate() ? 2 : 1);
        const QString replacement = replacementFor(letter);
        QString message =
            QStringLiteral("Знак «%1» %2 нельзя сохранить в этом каталоге: он хранит только "
                           "русские и латинские буквы, цифры и обычные знаки (кодировка "
                           "Windows-1251).")
                .arg(letter, QString::fromUtf8(field.where));
        message += replacement.isEmpty()
                       ? QStringLiteral(" Уберите этот знак или замените его другим.")
                       : QStringLiteral(" Замените его, например, на «%1».").arg(replacement);
        throw StoreError(StoreError::Kind::Refused, message);
    }
}

} // namespace

QString replacementFor(const QString& letter)
{
    // The letter's canonical decomposition without its combining marks.
    QString plain;
    // Form KD also splits compatibility characters, so the result can be longer than one letter:
    // «ﬁ» gives "fi".
    for (const QChar c : letter.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing &&
            c.category() != QChar::Mark_SpacingCombining)
            plain += c;
    }
    // Nothing to offer in three cases: only marks were left, the letter does not decompose («ß»),
    // or the bare letter is not in Windows-1251 either («ά» gives «α»).
    if (plain.isEmpty() || plain == letter || TextCodec::cp1251().encode(plain).badAt >= 0)
        return {};
    return plain;
}

// The new and the edited disc hold the same texts under the same names.
template <class Disc> void refuseUnstorableTexts(const Disc& disc)
{
    // The order decides which field is reported first. A text member missing from this list would
    // go unchecked.
    refuseFirstUnstorable({{&disc.title, "в названии диска"},
                           {&disc.type, "в типе содержимого"},
                           {&disc.genre, "в жанре"},
                           {&disc.owner, "в имени владельца"},
                           {&disc.user, "в имени того, у кого диск"},
                           {&disc.comment, "в комментарии"}});
}

void refuseUnstorable(const NewDisc& disc)
{
    refuseUnstorableTexts(disc);
}

void refuseUnstorable(const EditedDisc& disc)
{
    refuseUnstorableTexts(disc);
}

} // namespace korvel::records
