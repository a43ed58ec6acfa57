// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Connection.h"

#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableSnapshots.h"

namespace korvel {

// Holds the folder that statements work in, the text that names it, and the table versions read
// from it. A new text or folder drops the connected state and the kept versions, and connect()
// then checks the folder before it sets the state again. lock_ guards text_, folder_ and
// connected_; files_ is set only here and is read without it. files_ is declared before
// snapshots_, so it is ready when snapshots_ is built from it and outlives it.
Connection::Connection(std::shared_ptr<FileSystem> files)
    : files_(files ? std::move(files) : std::make_shared<RealFileSystem>()),
      snapshots_(std::make_unique<TableSnapshots>(*files_))
{
}

// Defined here because the header only forward-declares TableSnapshots, and unique_ptr needs the
// whole type to delete it.
Connection::~Connection() = default;

void Connection::setReadsSoundPartOfDamaged(bool on)
{
    snapshots_->setReadsSoundPart(on);
}

QString Connection::damageOf(const QString& table) const
{
    // folder() takes lock_ and gives it back before snapshots_ is asked, so the caller must not
    // hold lock_.
    return snapshots_->damageOf(folder() + table);
}

QString Connection::connectionTextFor(const QString& folder)
{
    // Quoted as connection texts quote a value: a quote inside is doubled.
    QString quoted = folder;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") + quoted +
           QStringLiteral("';Extended Properties=DBASE IV;Persist Security Info=False");
}

namespace {

QString asFolder(QString folder)
{
    // An empty folder stays empty: a slash added to it would name the root and get past the check
    // in connect().
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The Data Source of a connection text: key=value pairs split at ';' outside
// quotes; a value in ' or " quotes keeps every sign, its quote doubled inside.
QString dataSourceOf(const QString& text)
{
    // i is the start of the next pair. For Data Source='/a;b''c';X=1 the quoted branch yields
    // /a;b'c, since neither the ';' nor the doubled quote ends the value.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            return {};
        const QString key = text.mid(i, equals - i).trimmed();
        i = equals + 1;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'\'' || text.at(i) == u'"')) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Whatever stands between the closing quote and the ';' is skipped, so the next key
            // starts clean.
            while (i < n && text.at(i) != u';')
                ++i;
        } else {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
            const qsizetype stop = semicolon < 0 ? n : semicolon;
            value = text.mid(i, stop - i).trimmed();
            i = stop;
        }
        ++i; // the ';'
        // The first Data Source wins, and the case of the key does not matter.
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

void Connection::setConnectionText(const QString& text)
{
    const MutexLock locked(lock_);
    text_ = text;
    connected_ = false;
    // Cleared under lock_, so folder() cannot hand out the new folder while versions of the old
    // one are still being dropped.
    snapshots_->clear();
    folder_ = asFolder(dataSourceOf(text));
}

void Connection::setFolder(const QString& folder)
{
    // The folder as given; the text is only for showing.
    const MutexLock locked(lock_);
    text_ = connectionTextFor(folder);
    connected_ = false;
    snapshots_->clear();
    folder_ = asFolder(folder);
}

QString Connection::connectionText() const
{
    const MutexLock locked(lock_);
    return text_;
}

void Connection::connect()
{
    const MutexLock locked(lock_);
    // connected_ is set only once both checks pass.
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
    const MutexLock locked(lock_);
    // folder_ and text_ stay, so connect() can follow without naming the folder again.
    connected_ = false;
    snapshots_->clear();
}

bool Connection::connected() const
{
    const MutexLock locked(lock_);
    return connected_;
}

QString Connection::folder() const
{
    const MutexLock locked(lock_);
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

void Connection::setKeepsTableVersions(bool keeps)
{
    // Cleared whichever way the switch goes, so versions kept under the old setting do not carry
    // over.
    snapshots_->clear();
    snapshots_->setKeepsVersions(keeps);
}

} // namespace korvel
