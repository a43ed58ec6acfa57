#include "info/UpdateCheck.h"

#include <QFile>
#include <QUrl>

#include "info/HttpFetcher.h"
#include "info/InfoText.h"
#include "info/UpdateVersion.h"

namespace korvel {

UpdateResult runUpdateCheck(HttpFetcher& fetcher, const UpdateCheckPlace& place)
{
    const QString verPath = place.programDir + QStringLiteral("ver.ini");
    const QString infoPath = place.programDir + QStringLiteral("info.txt");

    // Both downloads must succeed; the second is not tried after the first fails.
    const bool downloaded =
        fetcher.fetch(QUrl(place.siteAddress + QStringLiteral("/files/ver.ini")), verPath) &&
        fetcher.fetch(QUrl(place.siteAddress + QStringLiteral("/files/info.txt")), infoPath);
    if (!downloaded)
        return {updatetext::ConnectionStatus,
                {updatetext::ConnectionLine1, updatetext::ConnectionLine2},
                false,
                {}};

    UpdateResult result;
    switch (judgeVersion(readServerVersion(verPath))) {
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
            // The check stops short of its end, so the files stay for a look.
            result.readError = QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                   .arg(infoPath, info.errorString());
            return result;
        }
        result.memo = infoTextLines(info.readAll());
        result.downloadOffered = true;
        break;
    }
    }

    QFile::remove(verPath);
    QFile::remove(infoPath);
    return result;
}

} // namespace korvel
