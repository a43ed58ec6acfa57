#pragma once

#include <QCollator>

namespace korvel {

// The collation that orders titles, names and value lists: the locale's own,
// letter case second. The C locale has none (Qt compares code points there,
// which puts every capital before every small letter), so it falls back to the
// Russian collation, the language of Korvel's users and texts.
QCollator catalogueCollator();

} // namespace korvel
