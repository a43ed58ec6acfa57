// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace korvel::loans {

// The loan history is a table of its own beside the catalogue, named after it
// with "_loans" before the extension (discs.dbf keeps discs_loans.dbf), so that
// other dBase tools read it as one more table. Its statements are built here,
// as the catalogue's are, from fixed fragments and values quoted once.

QString historyTableFor(const QString& catalogueTable);

// "create table H (NAM char(100), WHO char(100), OWN char(100), DAT_OUT date,
// DAT_DUE date, DAT_BACK date) codepage from T": in the catalogue's code page.
QString createHistory(const QString& history, const QString& catalogue);

struct LoanEntry
{
    QString title;
    QString holder;
    QString owner;
    QDate out;
    std::optional<QDate> due;
    std::optional<QDate> back; // none while the disc is out
};

// One row of the history: a loan opened (no back date) or one recorded whole.
QString insertLoan(const QString& history, const LoanEntry& loan);

// The open loans of a title, and their closing on the day the disc came back.
QString openLoanCount(const QString& history, const QString& title);
QString closeLoans(const QString& history, const QString& title, const QDate& back);
QString changeDue(const QString& history, const QString& title, const std::optional<QDate>& due);

QString renameLoans(const QString& history, const QString& from, const QString& to);
QString clearHistory(const QString& history);
QString everyLoan(const QString& history);
QString loansOfTitle(const QString& history, const QString& title);

} // namespace korvel::loans
