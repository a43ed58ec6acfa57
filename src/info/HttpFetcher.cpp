#include "info/HttpFetcher.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace korvel {

NetworkFetcher::NetworkFetcher(std::chrono::milliseconds stallTimeout) : stallTimeout_(stallTimeout)
{
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setCookieJar(new QNetworkCookieJar(&manager_));
}

bool NetworkFetcher::fetch(const QUrl& url, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QNetworkRequest request(url);
    request.setRawHeader("Accept", AcceptHeader);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgentHeader));

    std::unique_ptr<QNetworkReply> reply(manager_.get(request));
    bool stalled = false;
    bool writeFailed = false;

    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallTimeout_);
    QObject::connect(&stallTimer, &QTimer::timeout, reply.get(), [&] {
        stalled = true;
        reply->abort();
    });

    auto takeBody = [&] {
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        stallTimer.start();
        takeBody();
    });
    // Headers and redirects are signs of life too.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &stallTimer,
                     qOverload<>(&QTimer::start));
    QObject::connect(reply.get(), &QNetworkReply::redirected, &stallTimer,
                     qOverload<>(&QTimer::start));

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stallTimer.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stallTimer.stop();

    const bool received = !stalled && !writeFailed && reply->error() == QNetworkReply::NoError;
    if (received)
        takeBody();
    file.close();
    return received && !writeFailed && file.error() == QFileDevice::NoError;
}

} // namespace korvel
