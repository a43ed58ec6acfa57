#include "store/engine/ResultSet.h"

#include "store/engine/CaseFold.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/TextCodec.h"

namespace korvel {

ResultSet::ResultSet(std::shared_ptr<const TableData> table, std::vector<int> fields,
                     std::vector<std::uint32_t> records)
    : table_(std::move(table)), fields_(std::move(fields)), records_(std::move(records))
{
    for (int field : fields_)
        names_.push_back(table_->header().fields[size_t(field)].name);
}

ResultSet::ResultSet(QString column, QString value)
    : names_{std::move(column)}, constant_(std::move(value))
{
}

int ResultSet::rowCount() const
{
    return constant_ ? 1 : int(records_.size());
}

int ResultSet::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    if (constant_)
        return *constant_;
    return table_->text(records_[size_t(row)], fields_[size_t(column)]);
}

int ResultSet::findPrefix(int column, const QString& prefix) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const bool chars =
        !constant_ &&
        table_->header().fields[size_t(fields_[size_t(column)])].type == dbf::TypeChar;
    if (!chars || prefix.isEmpty()) {
        const QString wanted = CaseFold::foldText(prefix);
        for (int row = 0; row < rowCount(); ++row) {
            const QString text = value(row, column);
            if (prefix.isEmpty() ? text.trimmed().isEmpty()
                                 : CaseFold::foldText(text).startsWith(wanted))
                return row;
        }
        return -1;
    }
    const CaseFold& fold = CaseFold::of(table_->codec());
    const std::optional<QByteArray> wanted = fold.fold(prefix);
    if (!wanted)
        return -1;
    const int field = fields_[size_t(column)];
    for (size_t row = 0; row < records_.size(); ++row) {
        if (fold.startsWith(table_->trimmed(records_[row], field), *wanted))
            return int(row);
    }
    return -1;
}

} // namespace korvel
