// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel::records {

struct NewDisc;
struct EditedDisc;

// A catalogue keeps its texts in Windows-1251: Russian and Latin letters and
// the usual signs, but not «é» or «ß». These refuse a disc with such a letter
// before anything is written, with a StoreError that names the field as the
// dialog does and offers a letter to type instead.
void refuseUnstorable(const NewDisc& disc);
void refuseUnstorable(const EditedDisc& disc);

// What can stand for a letter the catalogue cannot keep: the letter without
// its accent («é» → «e»), or nothing when there is no such letter.
QString replacementFor(const QString& letter);

} // namespace korvel::records
