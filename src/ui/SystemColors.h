// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>
#include <optional>

namespace korvel {

// Where a system colour index (clBtnFace is 15, clWindow is 5, ...) is found in
// the running style's palette.
struct SystemColorRole
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The one mapping of system colours to palette roles; nullopt for an index
// that names no system colour (25, or above 30).
std::optional<SystemColorRole> systemColorRole(int index);

// The palette's colour for a system colour index. An index that names no
// system colour gives the window background, so nothing is painted black.
QColor SystemColor(int index, const QPalette& palette);

// The contrast ratio of two colours as the accessibility guidelines define it,
// from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// wanted where it reads on background (4.5:1, the guidelines' ratio for text),
// otherwise the first of the fallbacks that does, else black or white,
// whichever reads better.
QColor readableOn(const QColor& wanted, const QColor& background,
                  std::initializer_list<QColor> fallbacks = {});

} // namespace korvel
