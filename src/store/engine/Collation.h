// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QCollator>
#include <cstdint>
#include <vector>

namespace korvel {

class TextCodec;

// The collation that orders titles, names and value lists: the locale's own,
// letter case second. The C locale has none (Qt compares code points there,
// which puts every capital before every small letter), so it falls back to the
// Russian collation, the language of Korvel's users and texts.
QCollator catalogueCollator();

// The place of each value in the catalogue collation's order, counted from 0:
// equal places for values the collator finds equal, so a stable sort by place
// keeps equal values in their own order. values are a column's stored bytes
// in codec's code page, without their trailing blanks; copies of a value may
// come any number of times.
//
// Most comparisons are decided on the bytes: each letter, digit, blank and
// common punctuation mark of the code page has the collator's own primary weight (read from the
// collator once per locale and code page), and two values whose weights differ
// before anything else is met are ordered by them. Values that tie on those
// weights (letter case, ё and е) or reach any other character first are
// compared by the collator itself.
std::vector<std::uint32_t> collationPlaces(const TextCodec& codec,
                                           const std::vector<QByteArrayView>& values);

} // namespace korvel
