// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvel {

// Windows code page 1251 (Cyrillic) into Unicode. Qt 6 has no such codec of
// its own; a base.ini written by the Windows build of the program is in it.
// Bytes below 0x80 are ASCII; the one byte the code page leaves undefined
// (0x98) becomes U+0098, as on Windows.
QString decodeCp1251(QByteArrayView bytes);

} // namespace korvel
