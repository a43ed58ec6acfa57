// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/UpdateCheck.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include "info/HttpFetcher.h"
#include "info/InfoText.h"
#include "info/UpdateVersion.h"

namespace korvel {

UpdateResult runUpdateCheck(HttpFetcher& fetcher, const UpdateCheckPlace& place,
                            std::chrono::milliseconds timeLimit)
{
    const QDeadlineTimer deadline(timeLimit);
    // The downloads go to temporary files of the program folder, which go
    // when the check is over, whatever its end: nothing of a failed check
    // (an error page, an empty or half answer) stays behind.
    QTemporaryFile verFile(place.programDir + QStringLiteral("ver.ini.XXXXXX"));
    QTemporaryFile infoFile(place.programDir + QStringLiteral("info.txt.XXXXXX"));
    if (!verFile.open() || !infoFile.open())
        return {updatetext::ConnectionStatus,
                {updatetext::ConnectionLine1, updatetext::ConnectionLine2},
                false,
                {}};
    verFile.close();
    infoFile.close();
    const QString verPath = verFile.fileName();
    const QString infoPath = infoFile.fileName();

    // Both downloads must succeed; the second is not tried after the first fails.
    // An answer larger than the site ever publishes is not what was asked for.
    const QString site = place.siteAddress;
    Fetched fetched = fetcher.fetch(QUrl(site + QStringLiteral("/files/ver.ini")), verPath,
                                    {VerIniLimit, deadline});
    if (fetched == Fetched::Whole)
        fetched = fetcher.fetch(QUrl(site + QStringLiteral("/files/info.txt")), infoPath,
                                {InfoTextLimit, deadline});
    if (fetched == Fetched::Failed)
        return {updatetext::ConnectionStatus,
                {updatetext::ConnectionLine1, updatetext::ConnectionLine2},
                false,
                {}};

    const UpdateVerdict verdict = fetched == Fetched::TooLarge
                                      ? UpdateVerdict::DataError
                                      : judgeVersion(readServerVersion(verPath));
    UpdateResult result;
    switch (verdict) {
    case UpdateVerdict::DataError:
        result = {
            updatetext::DataStatus, {updatetext::DataLine1, updatetext::DataLine2}, false, {}};
        break;
    case UpdateVerdict::UpToDate:
        result = {updatetext::UpToDateStatus,
                  {updatetext::UpToDateLine1, updatetext::UpToDateLine2Start + place.supportMail},
                  false,
                  {}};
        break;
    case UpdateVerdict::NewVersion: {
        result.status = updatetext::NewVersionStatus;
        QFile info(infoPath);
        if (!info.open(QIODevice::ReadOnly)) {
            result.readError = QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                   .arg(infoPath, info.errorString());
            return result;
        }
        result.memo = infoTextLines(info.readAll());
        result.downloadOffered = true;
        break;
    }
    }
    return result;
}

} // namespace korvel
