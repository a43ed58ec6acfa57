// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace korvel {

class Connection;

// The lent discs with a return date as an iCalendar file (RFC 5545), so that
// a phone or desktop calendar reminds: one to-do per loan, due on the return
// date, with an alarm that morning.
namespace calendar_export {

struct DueLoan
{
    QString title;
    QString holder;
    QDate out; // the day it was given: part of the loan's stable identity
    QDate due;
};

// The discs of the catalogue lent (holder other than owner) with a return
// date, the day each was given taken from its open loan in the history, else
// from the row's record date. Throws StoreError.
std::vector<DueLoan> dueLoans(Connection& connection, const QString& table);

// «Вернуть диск «<title>» (<who>)»
QString summaryOf(const DueLoan& loan);

// The same loan gets the same identifier in every export, so that a calendar
// importing the file again updates its to-do instead of adding a second one.
QString uidOf(const QString& catalogue, const DueLoan& loan);

// A text value with \, ;, , and line breaks escaped.
QString escaped(const QString& text);
// Content lines folded at 75 octets (never inside a UTF-8 character), CR LF ended.
QByteArray folded(const QString& line);

// The whole file; stamp is the moment of the export.
QByteArray calendar(const QString& catalogue, const std::vector<DueLoan>& loans,
                    const QDateTime& stamp);

} // namespace calendar_export
} // namespace korvel
