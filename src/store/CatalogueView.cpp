// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueView.h"

#include <algorithm>

#include "store/engine/Connection.h"
#include "store/engine/ResultSet.h"
#include "store/engine/TableData.h"
#include "store/engine/TableSnapshots.h"

namespace korvel {

namespace {

constexpr std::size_t KeptViewCount = 4;

const QString DefaultProgressLabel = QStringLiteral("Подготовка списка дисков...");

} // namespace

QString ViewStatement::key() const
{
    QString text = lines.join(u'\n');
    if (pd) {
        text += u'\n';
        // The leading quote keeps a text parameter apart from a date: the text 2024-05-01 gives
        // '2024-05-01, the date gives 2024-05-01, so neither view is shown for the other.
        text += std::holds_alternative<QDate>(*pd) ? std::get<QDate>(*pd).toString(Qt::ISODate)
                                                   : QStringLiteral("'") + std::get<QString>(*pd);
    }
    return text;
}

CatalogueView::CatalogueView(Connection& connection)
    : connection_(connection), rows_(connection),
      longWork_([](const QString&, const std::function<void()>& work) { work(); })
{
}

CatalogueView::~CatalogueView() = default;

void CatalogueView::setLongWorkCall(LongWorkCall call)
{
    // The call must run the work before it returns: showRows opens the rows straight afterwards,
    // and the work fills a local variable of it by reference.
    longWork_ = std::move(call);
}

void CatalogueView::show(const ViewStatement& statement, const QString& progressLabel)
{
    statement_ = statement;
    // The statement changes without closing the rows: the grid shows the old
    // ones until the new ones are read.
    rows_.clearLines();
    for (const QString& line : statement_.lines)
        rows_.addLine(line);
    rows_.clearParameters();
    if (statement_.pd)
        rows_.addParameter(QStringLiteral("pd"), *statement_.pd);

    const QString key = statement_.key();
    std::shared_ptr<const ResultSet> rows = keptRows(key);
    if (!rows) {
        showRows(nullptr, progressLabel);
        keep(key, rows_.result());
        return;
    }
    rows_.open(std::move(rows));
}

// Reads anew even when the view is kept, then replaces the kept rows under the same key.
void CatalogueView::refresh(const QString& progressLabel)
{
    if (statement_.lines.isEmpty())
        return;
    const int position = rows_.position();
    showRows(nullptr, progressLabel);
    keep(statement_.key(), rows_.result());
    // If the table shrank below the old position, say row 8 of what are now 7, the cursor stays
    // where opening put it.
    if (position > 1 && position <= rows_.rowCount())
        rows_.moveTo(position);
}

void CatalogueView::showRows(std::shared_ptr<const ResultSet> rows, const QString& progressLabel)
{
    try {
        longWork_(progressLabel.isEmpty() ? DefaultProgressLabel : progressLabel,
                  [&] { rows = rows_.select(); });
    } catch (...) {
        // The old rows belong to the previous statement or reading, so a failed select closes them
        // before the caller gets the error.
        rows_.close();
        throw;
    }
    rows_.open(std::move(rows));
}

// The statement itself stays, so a later refresh() can read it again.
void CatalogueView::close()
{
    kept_.clear();
    rows_.close();
}

void CatalogueView::forgetKeptViews()
{
    kept_.clear();
}

std::shared_ptr<const ResultSet> CatalogueView::keptRows(const QString& key)
{
    // Views of a table version that is no longer the current one go, so an
    // old version is not kept in memory for them.
    std::erase_if(kept_, [this](const auto& view) {
        // Versions are compared by pointer: a newly read snapshot of the same path counts as
        // another table, and its older views go.
        const auto& table = view.second->table();
        return !table || connection_.snapshots().kept(table->path()) != table;
    });
    for (const auto& [keptKey, rows] : kept_) {
        if (keptKey == key)
            return rows;
    }
    return nullptr;
}

void CatalogueView::keep(const QString& key, std::shared_ptr<const ResultSet> rows)
{
    if (!rows)
        return;
    // Erasing the same key first means that renewing one of four views pushes out no other. The
    // renewed view goes to the end: after A, B, C, D and a refresh of A, a new E drops B. Showing
    // a kept view does not move it.
    std::erase_if(kept_, [&key](const auto& view) { return view.first == key; });
    if (kept_.size() == KeptViewCount)
        kept_.erase(kept_.begin());
    kept_.emplace_back(key, std::move(rows));
}

} // namespace korvel
