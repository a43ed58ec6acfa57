// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class QFile;

namespace korvel {

// How much one GET may bring and by when it must be over.
struct FetchLimits
{
    qint64 maxBytes = 0;                              // the body's largest size
    QDeadlineTimer deadline{QDeadlineTimer::Forever}; // the transfer ends by then
};

enum class Fetched {
    Whole,    // the whole body is in the file
    Failed,   // no connection, a name that does not resolve, an error status, a
              // file that cannot be written, a transfer that stalls or runs past
              // the deadline, an abort
    TooLarge, // the body is larger than maxBytes; the file holds none of it beyond that
};

// One GET of a URL into a file. The update check talks to the site only
// through this, so that tests can point it at a server of their own.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;

    // Creates the file at filePath anew and writes the response body into it,
    // never more than limits.maxBytes of it; the file is closed on return.
    virtual Fetched fetch(const QUrl& url, const QString& filePath, const FetchLimits& limits) = 0;

    // Ends a fetch under way (called while it waits) as Failed.
    virtual void abort() {}
};

// The real client: HTTP/1.1 over a TCP or TLS socket of its own, with the
// request headers the site expects, no proxy and the cookies of the site kept
// between requests.
//
// The call returns only when the transfer has ended, keeping the event loop
// turning meanwhile, so the windows are painted and answer the user. A
// transfer during which nothing arrives for stallTimeout (connecting
// included), or one still running at the deadline, is ended as a failure; a
// body that grows past the limit is ended at once, before any byte beyond the
// limit is written. Each fetch sends its request once: a connection that
// breaks is a failure, never a reason to ask again (only a redirect leads to
// another request, at most MaxRedirects of them). The response's status line
// and headers together may take MaxHeaderBytes; more is a failure.
class NetworkFetcher : public HttpFetcher
{
public:
    static constexpr std::chrono::milliseconds DefaultStallTimeout{30000};
    static constexpr qint64 MaxHeaderBytes = 64 * 1024;
    static constexpr int MaxRedirects = 5;

    explicit NetworkFetcher(std::chrono::milliseconds stallTimeout = DefaultStallTimeout);

    Fetched fetch(const QUrl& url, const QString& filePath, const FetchLimits& limits) override;
    void abort() override;

    static constexpr const char* AcceptHeader = "text/html, */*";
    static constexpr const char* UserAgentHeader = "Mozilla/3.0 (compatible; Indy Library)";

private:
    // One request and its response. A redirect is not followed here: its
    // target is left in redirect.
    Fetched exchange(const QUrl& url, QFile& file, const FetchLimits& limits, QUrl& redirect);

    std::chrono::milliseconds stallTimeout_;
    std::function<void()> cancel_; // ends the exchange under way
    bool aborted_ = false;
    QMap<QString, QMap<QByteArray, QByteArray>> cookies_; // by host, then name
};

} // namespace korvel
