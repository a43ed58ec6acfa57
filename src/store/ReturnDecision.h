// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel::records {

// What the return command does with a disc, decided by its owner, its holder
// and the current user. The names are compared exactly, letter case included.
enum class ReturnCase {
    AlreadyYours, // at home and the user owns it: only say so
    AtOwners,     // at home with someone else: offer to delete it (Yes/No)
    BackToOwner,  // away, and not the user's: delete, record as back, or cancel
    OwnComesBack, // away, and the user's own: record as back at once
};

inline ReturnCase returnCaseFor(const QString& owner, const QString& holder, const QString& user)
{
    if (owner == holder)
        return owner == user ? ReturnCase::AlreadyYours : ReturnCase::AtOwners;
    return owner == user ? ReturnCase::OwnComesBack : ReturnCase::BackToOwner;
}

} // namespace korvel::records
