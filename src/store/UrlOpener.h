// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

namespace korvel {

// Opens a web page or a mailto address in the user's programs. Tests record the
// addresses instead, so no browser starts.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

} // namespace korvel
