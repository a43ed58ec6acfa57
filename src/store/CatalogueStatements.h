// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvel::records {

// The statements of the record commands, built as text from fixed fragments
// and values quoted once, on the way in (sql::quote). A disc is addressed by
// its title alone, so every changing statement ends in " where nam=" and the
// quoted title and acts on every row that bears it.

// A view filter's where line ("where own=", "where wher <> ") completed by a
// text value, quoted.
QString whereValue(const QString& whereStart, const QString& value);

// A text value as the statements write it, quotes included: the status bar
// names a chosen filter value in this form.
QString quotedValue(const QString& value);

// "select distinct <column> from T": the value list of one column.
QString distinctValues(const QString& table, const QString& column);

// The types the «Отбор» menu filters on, in its order: a new catalogue's type
// list offers them, so the discs a new user adds match those filters.
QStringList filterTypes();

// The type list of the add and edit dialogs: the types the table holds, then
// those of filterTypes() it does not hold yet (letter case aside).
QStringList typeChoices(const QStringList& tableTypes);

// "select count (1) from T where nam = N": how many rows bear a title.
QString titleCount(const QString& table, const QString& title);

struct NewDisc
{
    QString title;
    QString type;
    QString genre; // an empty genre is written as an empty text
    QString owner;
    QString user;
    QDate recorded;                // DAT, today
    std::optional<QDate> returnBy; // DAT2; none leaves the column out
    QString comment;               // an empty comment leaves COMM out
};

// One of the four insert forms, chosen by the return date and the comment.
QString insertDisc(const QString& table, const NewDisc& disc);

// Many discs in one insert, stored together or not at all: every column
// named, a missing return date as NULL, a missing comment as the empty text
// (which stores no memo). "" for no discs.
QString insertDiscs(const QString& table, const std::vector<NewDisc>& discs);

struct EditedDisc
{
    QString key; // the title the row had when the edit began
    QString title;
    QString type;
    QString genre;
    QString owner;
    QString user;
    QDate recorded;                // DAT, today
    std::optional<QDate> returnBy; // DAT2; none writes dat2=NULL
    QString comment;
    bool hadComment = false; // the row's comment was not empty when the edit began
};

// One of the six update forms: dat2 by the return date, comm written when the
// comment is not empty or when it was emptied (then as the empty text).
QString updateDisc(const QString& table, const EditedDisc& disc);

// The give: a new holder and a return date (or NULL), the record date today.
QString giveDisc(const QString& table, const QString& title, const QString& holder,
                 const QDate& today, const std::optional<QDate>& returnBy);

// The return home: the holder becomes the owner again and the return date goes.
QString returnDisc(const QString& table, const QString& title, const QString& owner,
                   const QDate& today);

QString deleteDisc(const QString& table, const QString& title);

} // namespace korvel::records
