#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>

namespace korvel {

// One GET of a URL into a file. The update check talks to the site only
// through this, so that tests can point it at a server of their own.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;

    // Creates the file at filePath anew and writes the response body into it;
    // the file is closed on return. False for every failure: no connection, a
    // name that does not resolve, an error status, a file that cannot be
    // written, a transfer that stalls.
    virtual bool fetch(const QUrl& url, const QString& filePath) = 0;
};

// The real client: Qt Network with the request headers the site expects, no
// proxy and a cookie jar.
//
// The call returns only when the transfer has ended, but keeps the event loop
// turning meanwhile with user input held back, so the windows are still
// painted and nothing the user does is taken until the check is over. A
// transfer during which nothing arrives for stallTimeout (connecting included)
// is ended as a failure instead of waiting for ever on a dead connection.
class NetworkFetcher : public HttpFetcher
{
public:
    static constexpr std::chrono::milliseconds DefaultStallTimeout{30000};

    explicit NetworkFetcher(std::chrono::milliseconds stallTimeout = DefaultStallTimeout);

    bool fetch(const QUrl& url, const QString& filePath) override;

    static constexpr const char* AcceptHeader = "text/html, */*";
    static constexpr const char* UserAgentHeader = "Mozilla/3.0 (compatible; Indy Library)";

private:
    QNetworkAccessManager manager_;
    std::chrono::milliseconds stallTimeout_;
};

} // namespace korvel
