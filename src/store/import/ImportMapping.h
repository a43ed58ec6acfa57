// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "store/CatalogueSchema.h"

namespace korvel::import {

// Which of the source's columns becomes each of the catalogue's columns: an
// index into the source's columns, or -1 for none.
struct ImportMapping
{
    // Every column unmapped, however many the schema has (a list of -1s one
    // short would map the new column to the source's first).
    std::array<int, schema::TableColumnCount> columns = [] {
        std::array<int, schema::TableColumnCount> none{};
        none.fill(-1);
        return none;
    }();

    int& operator[](schema::Field field) { return columns[std::size_t(field)]; }
    int operator[](schema::Field field) const { return columns[std::size_t(field)]; }
};

// The title the preview and the messages give a catalogue column: the grid's
// («Название CD», ...), «Комментарий» for the comment.
QString fieldTitle(schema::Field field);

// The catalogue column a source column's title names: Korvel's own names
// (NAM, ...), the grid's titles, or common English ones (title, genre, lent
// to, notes, ...), compared without regard to case, blanks or punctuation.
std::optional<schema::Field> fieldForTitle(const QString& title);

// Each catalogue column from the first source column whose title names it;
// a source without titles maps its columns in the catalogue's order.
ImportMapping guessMapping(const QStringList& titles, bool titled);

// A date as people and programs write it: dd.mm.yyyy, d.m.yy, yyyy-mm-dd,
// dd/mm/yyyy or a dBase yyyymmdd, a time after it ignored. Two-digit years
// are this century up to ten years ahead of today, the last century before.
// Empty text is no date; text that is not a date gives an invalid QDate.
std::optional<QDate> importedDate(const QString& text, const QDate& today);

} // namespace korvel::import
