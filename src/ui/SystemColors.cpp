// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SystemColors.h"

#include <algorithm>
#include <cmath>

#include <array>

namespace korvel {

namespace {

using Group = QPalette::ColorGroup;
using Role = QPalette::ColorRole;

// System colour index -> palette role. The bevel shades follow Qt's own order
// from light to dark (Light, Midlight, Button, Mid, Dark, Shadow); captions and
// selected menu items use the selection colours, the tool tip colours stand in
// for the info colours, and "grey text" is the disabled text.
constexpr std::array<SystemColorRole, 30> Roles{{
    {0, Group::Active, Role::Midlight},           // clScrollBar
    {1, Group::Active, Role::Dark},               // clBackground (desktop)
    {2, Group::Active, Role::Highlight},          // clActiveCaption
    {3, Group::Inactive, Role::Highlight},        // clInactiveCaption
    {4, Group::Active, Role::Window},             // clMenu
    {5, Group::Active, Role::Base},               // clWindow: the background of lists and fields
    {6, Group::Active, Role::Shadow},             // clWindowFrame
    {7, Group::Active, Role::WindowText},         // clMenuText
    {8, Group::Active, Role::Text},               // clWindowText: text on clWindow
    {9, Group::Active, Role::HighlightedText},    // clCaptionText
    {10, Group::Active, Role::Window},            // clActiveBorder
    {11, Group::Inactive, Role::Window},          // clInactiveBorder
    {12, Group::Active, Role::Dark},              // clAppWorkSpace
    {13, Group::Active, Role::Highlight},         // clHighlight
    {14, Group::Active, Role::HighlightedText},   // clHighlightText
    {15, Group::Active, Role::Button},            // clBtnFace
    {16, Group::Active, Role::Dark},              // clBtnShadow
    {17, Group::Disabled, Role::Text},            // clGrayText
    {18, Group::Active, Role::ButtonText},        // clBtnText
    {19, Group::Inactive, Role::HighlightedText}, // clInactiveCaptionText
    {20, Group::Active, Role::Light},             // clBtnHighlight
    {21, Group::Active, Role::Shadow},            // cl3DDkShadow
    {22, Group::Active, Role::Midlight},          // cl3DLight
    {23, Group::Active, Role::ToolTipText},       // clInfoText
    {24, Group::Active, Role::ToolTipBase},       // clInfoBk
    {26, Group::Active, Role::Link},              // clHotLight
    {27, Group::Active, Role::Highlight},         // clGradientActiveCaption
    {28, Group::Inactive, Role::Highlight},       // clGradientInactiveCaption
    {29, Group::Active, Role::Highlight},         // clMenuHighlight
    {30, Group::Active, Role::Window},            // clMenuBar
}};

} // namespace

std::optional<SystemColorRole> systemColorRole(int index)
{
    for (const SystemColorRole& entry : Roles) {
        if (entry.index == index)
            return entry;
    }
    return std::nullopt;
}

QColor SystemColor(int index, const QPalette& palette)
{
    const auto entry = systemColorRole(index);
    if (!entry)
        return palette.color(Group::Active, Role::Window);
    return palette.color(entry->group, entry->role);
}

namespace {

double channel(double value)
{
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) +
           0.0722 * channel(rgb.blue());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background,
                  std::initializer_list<QColor> fallbacks)
{
    constexpr double Readable = 4.5;
    if (contrastRatio(wanted, background) >= Readable)
        return wanted;
    for (const QColor& fallback : fallbacks)
        if (fallback.isValid() && contrastRatio(fallback, background) >= Readable)
            return fallback;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

} // namespace korvel
