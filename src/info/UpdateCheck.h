// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

namespace korvel {

class HttpFetcher;

// What one update check tells the user: the status line, the memo's lines,
// whether "Загрузить" is offered, and an error to show in the standard error
// box (only when info.txt could not be read after a newer version was found).
struct UpdateResult
{
    QString status;
    QStringList memo;
    bool downloadOffered = false;
    QString readError;
};

// Where the check reads and leaves its files.
struct UpdateCheckPlace
{
    QString siteAddress; // "https://host", no trailing slash
    QString programDir;  // ends in a path separator
    QString supportMail;
};

// The largest answers the check takes; a larger one is not what the site
// publishes, and reads as a data error.
inline constexpr qint64 VerIniLimit = 64 * 1024;
inline constexpr qint64 InfoTextLimit = 1024 * 1024;
// The whole check, both downloads, is over by then.
inline constexpr std::chrono::milliseconds UpdateCheckTimeLimit{60000};

// Downloads ver.ini and info.txt from the site into temporary files of the
// program folder and decides from the published version number. Nothing of
// the downloads stays after the check, completed or failed.
UpdateResult runUpdateCheck(HttpFetcher& fetcher, const UpdateCheckPlace& place,
                            std::chrono::milliseconds timeLimit = UpdateCheckTimeLimit);

namespace updatetext {
inline const QString Loading = QStringLiteral("Загрузка информации");
inline const QString ConnectionStatus = QStringLiteral("Ошибка соединения с сервером");
inline const QString ConnectionLine1 = QStringLiteral("Невозможно соединиться с сервером");
inline const QString ConnectionLine2 =
    QStringLiteral("Вероятно, отсутствует подключение к интернет");
inline const QString DataStatus = QStringLiteral("Ошибка загрузки данных с сервера");
inline const QString DataLine1 =
    QStringLiteral("Произошла ошибка во время загрузки данных с сервера");
inline const QString DataLine2 = QStringLiteral("Попробуйте повторить попытку");
inline const QString UpToDateStatus = QStringLiteral("Обновления не найдены");
inline const QString UpToDateLine1 = QStringLiteral("У Вас установлена самая новая версия Korvel");
inline const QString UpToDateLine2Start = QStringLiteral(
    "Если у Вас есть какие-либо пожелания и предложения по поводу программы, то обязательно "
    "напишите автору: ");
inline const QString NewVersionStatus = QStringLiteral("Доступна новая версия Korvel!");
} // namespace updatetext

} // namespace korvel
