// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "store/engine/Query.h"

namespace korvel {

class Connection;
class ResultSet;

// The statement the grid shows: its lines and the one date parameter "pd"
// that the date filters use.
struct ViewStatement
{
    QStringList lines;
    std::optional<Query::ParameterValue> pd;

    // The statement and its parameter as one text: two views with one key
    // show the same rows of the same table version.
    QString key() const;
};

// The main data set the grid shows, and the one way to change what it shows.
// Every command that changes the catalogue or the view asks this service:
// show() for a new statement, refresh() after a write. The rows are read
// through the long-work call (a thread of their own behind a progress note,
// handed in by the window), and the grid goes on showing the old rows until
// the new ones replace them in one step. The last few views keep their rows
// while the table's version is the current one, so going back to one of them
// reads nothing again.
//
// Everything here runs on the window's thread; only the read of the rows runs
// inside the long-work call, and it touches nothing of this object.
class CatalogueView
{
public:
    // Runs work and returns when it has ended, rethrowing what it threw;
    // label says what is being done. The default runs it in place.
    using LongWorkCall =
        std::function<void(const QString& label, const std::function<void()>& work)>;

    explicit CatalogueView(Connection& connection);
    ~CatalogueView();

    CatalogueView(const CatalogueView&) = delete;
    CatalogueView& operator=(const CatalogueView&) = delete;

    void setLongWorkCall(LongWorkCall call);

    // The rows shown, their current row and its fields.
    Query& rows() { return rows_; }
    const Query& rows() const { return rows_; }

    // Shows statement's rows, moved to the first. A StoreError leaves the view
    // closed (the grid empty) and goes to the caller.
    void show(const ViewStatement& statement, const QString& progressLabel);
    // Reads the shown statement again after a write, so the filter and the
    // sort stay in force; the current row stays at its number while the view
    // still has it, else goes to the first row.
    void refresh(const QString& progressLabel = {});
    // The rows go (the grid empties) and the kept views with them.
    void close();
    // The kept views go; the rows shown stay. After the connection changed folder.
    void forgetKeptViews();

    // The statement shown, as show() was last given it.
    const ViewStatement& statement() const { return statement_; }

private:
    std::shared_ptr<const ResultSet> keptRows(const QString& key);
    void keep(const QString& key, std::shared_ptr<const ResultSet> rows);
    void showRows(std::shared_ptr<const ResultSet> rows, const QString& progressLabel);

    Connection& connection_;
    Query rows_;
    ViewStatement statement_;
    LongWorkCall longWork_;
    // The last few views that ran, by their key; each keeps the table version
    // its rows come from, so only views of the version still current are kept.
    std::vector<std::pair<QString, std::shared_ptr<const ResultSet>>> kept_;
};

} // namespace korvel
