#include "store/engine/Connection.h"

#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QRegularExpression>

namespace korvel {

Connection::Connection(std::shared_ptr<FileSystem> files)
    : files_(files ? std::move(files) : std::make_shared<RealFileSystem>())
{
}

Connection::~Connection() = default;

QString Connection::connectionTextFor(const QString& folder)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") + folder +
           QStringLiteral("';Extended Properties=DBASE IV;Persist Security Info=False");
}

void Connection::setConnectionText(const QString& text)
{
    text_ = text;
    connected_ = false;
    // Data Source='folder' (quoted, so a folder may hold ';') or Data Source=folder;
    static const QRegularExpression quoted(QStringLiteral("Data Source\\s*=\\s*'([^']*)'"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("Data Source\\s*=\\s*([^;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        match = bare.match(text);
    folder_ = match.hasMatch() ? match.captured(1).trimmed() : QString();
    if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
}

QString Connection::connectionText() const
{
    return text_;
}

void Connection::connect()
{
    if (folder_.isEmpty())
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("В строке подключения не указана папка базы данных."));
    if (!files_->isDirectory(folder_))
        throw StoreError(StoreError::Kind::NotFound,
                         QStringLiteral("Папка базы данных %1 не найдена.").arg(folder_));
    connected_ = true;
}

void Connection::disconnect()
{
    connected_ = false;
}

bool Connection::connected() const
{
    return connected_;
}

QString Connection::folder() const
{
    return folder_;
}

FileSystem& Connection::files() const
{
    return *files_;
}

std::shared_ptr<FileSystem> Connection::sharedFiles() const
{
    return files_;
}

} // namespace korvel
