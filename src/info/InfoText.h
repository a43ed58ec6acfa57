// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

namespace korvel {

// The lines of a downloaded info.txt, to be shown as they stand.
//
// The file is decoded as UTF-8 when it is valid UTF-8 (a byte-order mark is
// dropped) and as Windows-1251 otherwise: the site's texts were written for
// the Windows build of the program in that code page, while a text saved by a
// present-day editor is UTF-8. Cyrillic in Windows-1251 is almost never valid
// UTF-8, so the test tells the two apart. Lines end at CR LF, LF or CR; a
// final line break does not add an empty line.
QStringList infoTextLines(const QByteArray& bytes);

} // namespace korvel
