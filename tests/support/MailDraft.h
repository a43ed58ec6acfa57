// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QUrlQuery>

namespace korvel::test {

// What a mail program makes of a mailto: address the program opened: the
// recipient and the subject as the user reads them in the new mail.
struct MailDraft
{
    QString scheme;
    QString to;
    QString subject;
    bool operator==(const MailDraft&) const = default;
};

inline MailDraft mailDraftOf(const QUrl& address)
{
    const QUrlQuery query(address);
    return {address.scheme(), address.path(QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded)};
}

inline std::ostream& operator<<(std::ostream& out, const MailDraft& draft)
{
    return out << draft.scheme.toStdString() << ": to <" << draft.to.toStdString() << "> subject \""
               << draft.subject.toStdString() << '"';
}

} // namespace korvel::test
