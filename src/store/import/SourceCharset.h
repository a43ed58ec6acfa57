// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace korvel::import {

// The character sets a file brought into the catalogue may be written in: what
// spreadsheets, DOS programs and Windows programs of a Russian household write.
enum class SourceCharset { Utf8, Cp1251, Cp866, Cp1252 };

QList<SourceCharset> sourceCharsets();
// The name the preview shows: «Юникод (UTF-8)», «Windows, кириллица (1251)», ...
QString charsetTitle(SourceCharset charset);

// True when bytes hold at least one multi-byte UTF-8 character and nothing
// that UTF-8 forbids; a character cut by the end of bytes does not count
// against them (bytes may be the first part of a file).
bool looksLikeUtf8(QByteArrayView bytes);

// UTF-8 when the bytes are UTF-8 (plain ASCII too); otherwise cp866 or
// cp1251, told apart by their Cyrillic letters.
SourceCharset guessCharset(QByteArrayView bytes);

QString decodeText(QByteArrayView bytes, SourceCharset charset);

} // namespace korvel::import
