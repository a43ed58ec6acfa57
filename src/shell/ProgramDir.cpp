#include "shell/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvel {

QString resolveProgramDir()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(executableDir).isWritable())
        return executableDir + QLatin1Char('/');
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QLatin1Char('/');
}

} // namespace korvel
