// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

// One single-byte code page of a table: bytes to text and back.
class TextCodec
{
public:
    static const TextCodec& cp437();
    static const TextCodec& cp850();
    static const TextCodec& cp866();
    static const TextCodec& cp1251();
    static const TextCodec& cp1252();

    // The code page a language driver byte names; nullptr for 0 and unknown bytes.
    static const TextCodec* forLanguageDriver(std::uint8_t ldid);
    // The language driver byte Korvel writes for a code page.
    static std::uint8_t languageDriverOf(const TextCodec& codec);
    // For a table without a usable language driver byte: cp866 when its bytes
    // look like cp866 Cyrillic, otherwise cp1251.
    static const TextCodec& guessCyrillic(const char* data, qint64 size);

    const char* name() const { return name_; }
    QString decode(const char* data, qint64 size) const;
    // The bytes of text, or the position of the first character the code page cannot hold.
    struct Encoded
    {
        QByteArray bytes;
        qsizetype badAt = -1;
    };
    Encoded encode(const QString& text) const;

private:
    TextCodec(const char* name, const char16_t* upper);

    const char* name_;
    const char16_t* upper_;
    // The byte of each UTF-16 unit the upper half holds, 0 for none: a look-up
    // by index, since an insert encodes every letter of every value.
    std::vector<std::uint8_t> reverse_;
};

} // namespace korvel
