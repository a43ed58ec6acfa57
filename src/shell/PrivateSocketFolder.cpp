// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PrivateSocketFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace korvel {

namespace {

// Makes a per-user folder for sockets, or accepts an existing one only if it passes every test
// here. The creating function calls mkdir first and then this check in both cases, and hands back
// either a path or a Russian explanation. The check returns an empty string for a fit folder,
// otherwise the ending of that explanation.
QString checked(const QByteArray& path, uid_t owner)
{
    struct stat info
    {
    };
    // lstat describes a symbolic link itself; stat would follow it and the link test below could
    // not succeed.
    if (::lstat(path.constData(), &info) != 0)
        return QStringLiteral("её нельзя прочесть (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("это символическая ссылка, а не папка");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("это не папка");
    if (info.st_uid != owner)
        return QStringLiteral("она принадлежит другому пользователю");
    // Any group or other bit is enough to refuse: 0750 leaves 050 and is reported as "750". The
    // 07777 mask drops the file type bits from the printed number.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("в неё могут входить другие пользователи (права %1, нужны 700)")
            .arg(info.st_mode & 07777, 3, 8, QLatin1Char('0'));
    return {};
}

} // namespace

PrivateFolder privateSocketFolder(const QString& parent, uid_t owner)
{
    const QString path = parent + QStringLiteral("/korvel-") + QString::number(owner);
    // mkdir and lstat get the same encoded bytes, so both act on one name.
    const QByteArray bytes = QFile::encodeName(path);
    // mkdir makes nothing when the name is taken, so what is there is checked
    // afterwards whichever way it came to be.
    if (::mkdir(bytes.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {QString(), QStringLiteral("Папку «%1» нельзя создать: %2.")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    const QString problem = checked(bytes, owner);
    if (!problem.isEmpty())
        return {QString(),
                QStringLiteral("Папка «%1» не годится для сокета Korvel: %2.").arg(path, problem)};
    return {path, QString()};
}

} // namespace korvel
