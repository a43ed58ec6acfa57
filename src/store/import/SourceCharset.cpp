// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/SourceCharset.h"

#include "store/engine/TextCodec.h"

namespace korvel::import {

// Tells which character set a run of bytes is written in and turns such bytes into text. The guess
// checks the bytes against UTF-8's rules first and asks the Cyrillic guesser of the text codecs
// only when they break them, so it never answers Cp1252; that set has to be chosen by the caller.
// Decoding follows the set it is given without checking it against the bytes, and no state is kept
// between calls.
QList<SourceCharset> sourceCharsets()
{
    return {SourceCharset::Utf8, SourceCharset::Cp1251, SourceCharset::Cp866,
            SourceCharset::Cp1252};
}

QString charsetTitle(SourceCharset charset)
{
    switch (charset) {
    case SourceCharset::Utf8:
        return QStringLiteral("Юникод (UTF-8)");
    case SourceCharset::Cp1251:
        return QStringLiteral("Windows, кириллица (1251)");
    case SourceCharset::Cp866:
        return QStringLiteral("DOS, кириллица (866)");
    case SourceCharset::Cp1252:
        return QStringLiteral("Windows, западная Европа (1252)");
    }
    return {};
}

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte no
// sequence starts with.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

enum class Utf8Verdict { Ascii, Utf8, NotUtf8 };

Utf8Verdict utf8Verdict(QByteArrayView bytes)
{
    bool multiByte = false;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = sequenceLength(lead);
        if (length == 0)
            return Utf8Verdict::NotUtf8;
        if (length == 1) {
            ++i;
            continue;
        }
        for (int k = 1; k < length; ++k) {
            // The verdict rests on the characters before the cut: "ab" and a lone 0xD0 give Ascii,
            // while one whole Cyrillic letter before that 0xD0 gives Utf8.
            if (i + k >= size) // cut by the end of the sample
                return multiByte ? Utf8Verdict::Utf8 : Utf8Verdict::Ascii;
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            // This is what catches most Cyrillic in one-byte sets: «Пр» in cp1251 is CF F0, and F0
            // cannot continue the sequence CF starts.
            if ((next & 0xC0) != 0x80)
                return Utf8Verdict::NotUtf8;
            // Overlong forms and surrogates are not UTF-8.
            if (k == 1 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) ||
                           (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F)))
                return Utf8Verdict::NotUtf8;
        }
        multiByte = true;
        i += length;
    }
    return multiByte ? Utf8Verdict::Utf8 : Utf8Verdict::Ascii;
}

} // namespace

bool looksLikeUtf8(QByteArrayView bytes)
{
    return utf8Verdict(bytes) == Utf8Verdict::Utf8;
}

SourceCharset guessCharset(QByteArrayView bytes)
{
    if (utf8Verdict(bytes) != Utf8Verdict::NotUtf8)
        return SourceCharset::Utf8;
    const TextCodec& codec = TextCodec::guessCyrillic(bytes.data(), bytes.size());
    // Codecs are compared by address, so this relies on cp866() returning the very object the
    // guesser hands out.
    return &codec == &TextCodec::cp866() ? SourceCharset::Cp866 : SourceCharset::Cp1251;
}

QString decodeText(QByteArrayView bytes, SourceCharset charset)
{
    switch (charset) {
    case SourceCharset::Utf8:
        return QString::fromUtf8(bytes);
    case SourceCharset::Cp1251:
        return TextCodec::cp1251().decode(bytes.data(), bytes.size());
    case SourceCharset::Cp866:
        return TextCodec::cp866().decode(bytes.data(), bytes.size());
    case SourceCharset::Cp1252:
        return TextCodec::cp1252().decode(bytes.data(), bytes.size());
    }
    return {};
}

} // namespace korvel::import
