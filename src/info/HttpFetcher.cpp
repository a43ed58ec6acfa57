// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace {
// What the client holds in memory at a time, however fast the server sends.
constexpr qint64 ReadBufferSize = 64 * 1024;
} // namespace

NetworkFetcher::NetworkFetcher(std::chrono::milliseconds stallTimeout) : stallTimeout_(stallTimeout)
{
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setCookieJar(new QNetworkCookieJar(&manager_));
}

Fetched NetworkFetcher::fetch(const QUrl& url, const QString& filePath, const FetchLimits& limits)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fetched::Failed;
    if (limits.deadline.hasExpired())
        return Fetched::Failed;

    QNetworkRequest request(url);
    request.setRawHeader("Accept", AcceptHeader);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgentHeader));

    std::unique_ptr<QNetworkReply> reply(manager_.get(request));
    reply->setReadBufferSize(std::min(ReadBufferSize, limits.maxBytes + 1));
    current_ = reply.get();
    aborted_ = false;
    bool failed = false;
    bool tooLarge = false;
    qint64 written = 0;

    auto fail = [&] {
        failed = true;
        reply->abort();
    };

    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallTimeout_);
    QObject::connect(&stallTimer, &QTimer::timeout, reply.get(), fail);

    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, reply.get(), fail);

    // Takes what has arrived, but never a byte past the limit: the first one
    // beyond it ends the transfer.
    auto takeBody = [&] {
        if (failed || tooLarge)
            return;
        const QByteArray chunk = reply->read(limits.maxBytes - written + 1);
        if (written + chunk.size() > limits.maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) {
            fail();
            return;
        }
        written += chunk.size();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        stallTimer.start();
        while (!failed && !tooLarge && reply->bytesAvailable() > 0)
            takeBody();
    });
    // Headers and redirects are signs of life too; a length announced past the
    // limit ends the transfer before its body.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        stallTimer.start();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 300) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &stallTimer,
                     qOverload<>(&QTimer::start));

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stallTimer.start();
    if (!limits.deadline.isForever())
        deadlineTimer.start(static_cast<int>(std::max<qint64>(0, limits.deadline.remainingTime())));
    if (!reply->isFinished())
        loop.exec();
    stallTimer.stop();
    deadlineTimer.stop();
    current_ = nullptr;

    if (!failed && !tooLarge && !aborted_ && reply->error() == QNetworkReply::NoError)
        while (!tooLarge && !failed && reply->bytesAvailable() > 0)
            takeBody();
    // An error status is a failure whatever the size of its page.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge && !failed && !aborted_ && status < 400) {
        file.resize(0); // the part that did arrive is of no use
        file.close();
        return Fetched::TooLarge;
    }
    file.close();
    if (tooLarge || failed || aborted_ || reply->error() != QNetworkReply::NoError ||
        file.error() != QFileDevice::NoError)
        return Fetched::Failed;
    return Fetched::Whole;
}

void NetworkFetcher::abort()
{
    aborted_ = true;
    if (current_)
        current_->abort();
}

} // namespace korvel
