// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TextCodec.h"

#include "store/engine/CodePageTables.h"
#include "store/engine/DbfLayout.h"

namespace korvel {

namespace {

bool isRussianLetter(char16_t c)
{
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

} // namespace

TextCodec::TextCodec(const char* name, const char16_t* upper)
    : name_(name), upper_(upper), reverse_(0x10000, 0)
{
    for (int i = 0; i < 128; ++i)
        reverse_[upper_[i]] = std::uint8_t(0x80 + i);
}

const TextCodec& TextCodec::cp437()
{
    static const TextCodec codec("cp437", codepages::Cp437);
    return codec;
}

const TextCodec& TextCodec::cp850()
{
    static const TextCodec codec("cp850", codepages::Cp850);
    return codec;
}

const TextCodec& TextCodec::cp866()
{
    static const TextCodec codec("cp866", codepages::Cp866);
    return codec;
}

const TextCodec& TextCodec::cp1251()
{
    static const TextCodec codec("cp1251", codepages::Cp1251);
    return codec;
}

const TextCodec& TextCodec::cp1252()
{
    static const TextCodec codec("cp1252", codepages::Cp1252);
    return codec;
}

const TextCodec* TextCodec::forLanguageDriver(std::uint8_t ldid)
{
    switch (ldid) {
    case dbf::LdidCp437:
        return &cp437();
    case dbf::LdidCp850:
        return &cp850();
    case dbf::LdidCp1252:
    case dbf::LdidCp1252Ansi:
        return &cp1252();
    case dbf::LdidCp866:
    case dbf::LdidCp866Vfp:
        return &cp866();
    case dbf::LdidCp1251:
        return &cp1251();
    default:
        return nullptr;
    }
}

std::uint8_t TextCodec::languageDriverOf(const TextCodec& codec)
{
    if (&codec == &cp437())
        return dbf::LdidCp437;
    if (&codec == &cp850())
        return dbf::LdidCp850;
    if (&codec == &cp1252())
        return dbf::LdidCp1252;
    if (&codec == &cp866())
        return dbf::LdidCp866;
    return dbf::LdidCp1251;
}

const TextCodec& TextCodec::guessCyrillic(const char* data, qint64 size)
{
    // Each byte counts for the code page in which it is a Russian letter.
    // cp866 keeps its capitals and the first half of the small letters in
    // 0x80-0xAF, where cp1251 has other signs and only Ё (0xA8); cp1251 keeps
    // its capitals in 0xC0-0xDF, which cp866 spends on box drawing, ё at 0xB8,
    // and its last small letters in 0xF2-0xFF, where cp866 has rare signs. In
    // 0xE0-0xF1 both have letters (cp1251 а-с, cp866 р-я Ё ё), so those bytes
    // count for both and cp1251, the code page of new tables, wins a tie.
    qint64 cp866Letters = 0;
    qint64 cp1251Letters = 0;
    for (qint64 i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80)
            continue;
        if (isRussianLetter(codepages::Cp866[byte - 0x80]))
            ++cp866Letters;
        if (isRussianLetter(codepages::Cp1251[byte - 0x80]))
            ++cp1251Letters;
    }
    return cp866Letters > cp1251Letters ? cp866() : cp1251();
}

QString TextCodec::decode(const char* data, qint64 size) const
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qint64 i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = byte < 0x80 ? QChar(byte) : QChar(upper_[byte - 0x80]);
    }
    return text;
}

TextCodec::Encoded TextCodec::encode(const QString& text) const
{
    Encoded result;
    result.bytes.resize(text.size());
    char* out = result.bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            out[i] = char(unit);
            continue;
        }
        const std::uint8_t byte = reverse_[unit];
        if (byte == 0) {
            result.bytes.clear();
            result.badAt = i;
            return result;
        }
        out[i] = char(byte);
    }
    return result;
}

} // namespace korvel
