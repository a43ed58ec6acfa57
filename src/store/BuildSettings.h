// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel::build {

// Set at configure time (CMake cache variables KORVEL_SITE_ADDRESS, ...).
inline QString siteAddress()
{
    return QStringLiteral(KORVEL_SITE_ADDRESS);
}
inline QString supportMail()
{
    return QStringLiteral(KORVEL_SUPPORT_MAIL);
}
inline QString messengerPage()
{
    return QStringLiteral(KORVEL_MESSENGER_PAGE);
}
inline QString version()
{
    return QStringLiteral(KORVEL_VERSION);
}

} // namespace korvel::build
