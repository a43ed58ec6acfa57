// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/HttpFetcher.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>
#include <optional>

namespace korvel {

namespace {

// What the client holds in memory at a time, however fast the server sends.
constexpr qint64 ReadBufferSize = 64 * 1024;
// A chunk's size line ("1a2b;name=value"); a longer one is no chunk header.
constexpr qsizetype MaxChunkLineBytes = 1024;

// What the transfer needs from one response head. The defaults stand for headers that did not
// come: no length, not chunked, no redirect target.
struct ResponseHead
{
    int status = 0;
    qint64 length = -1; // -1: not announced
    bool chunked = false;
    QByteArray location;
    QList<QByteArray> cookies; // "name=value" of each Set-Cookie
};

// The status line and the header lines, without the blank line that ends them.
std::optional<ResponseHead> parseHead(const QByteArray& text)
{
    // Splitting at LF leaves a CR at the end of each line; the trimming below removes it.
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1."))
        return std::nullopt;
    ResponseHead head;
    bool ok = false;
    head.status = statusLine[1].toInt(&ok);
    if (!ok || statusLine[1].size() != 3)
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // A line with no colon, or with nothing before it, is skipped rather than failing the
        // whole head.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A length that is negative or no number rejects the head, since the end of the body could
        // not be told from it. If the header is repeated, the last value counts.
        if (name == "content-length") {
            head.length = value.toLongLong(&ok);
            if (!ok || head.length < 0)
                return std::nullopt;
        } else if (name == "transfer-encoding") {
            head.chunked = value.toLower().contains("chunked");
        } else if (name == "location") {
            head.location = value;
        } else if (name == "set-cookie") {
            // Attributes after the first semicolon are dropped: "a=1; Path=/" is kept as "a=1". A
            // pair with an empty name is ignored.
            const qsizetype semicolon = value.indexOf(';');
            const QByteArray pair = (semicolon >= 0 ? value.left(semicolon) : value).trimmed();
            if (pair.indexOf('=') > 0)
                head.cookies << pair;
        }
    }
    return head;
}

// The port is named only when it is not the scheme's default: port 8080 gives "host:8080", while
// 443 under https gives just "host".
QByteArray hostHeader(const QUrl& url)
{
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const int port = url.port();
    const bool usual = port < 0 || (url.scheme() == QLatin1String("https") && port == 443) ||
                       (url.scheme() == QLatin1String("http") && port == 80);
    return usual ? host : host + ':' + QByteArray::number(port);
}

} // namespace

NetworkFetcher::NetworkFetcher(std::chrono::milliseconds stallTimeout) : stallTimeout_(stallTimeout)
{
}

// Runs one exchange per hop into the same open file until a response is no redirect. The deadline
// covers all hops together, whereas the stall timeout starts anew in each.
Fetched NetworkFetcher::fetch(const QUrl& url, const QString& filePath, const FetchLimits& limits)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fetched::Failed;
    // Clears the mark of an earlier abort, which would otherwise fail this fetch too.
    aborted_ = false;
    QUrl target = url;
    for (int hop = 0;; ++hop) {
        if (limits.deadline.hasExpired())
            return Fetched::Failed;
        QUrl redirect;
        const Fetched fetched = exchange(target, file, limits, redirect);
        if (redirect.isEmpty() || fetched != Fetched::Whole) {
            if (fetched == Fetched::TooLarge)
                file.resize(0); // the part that did arrive is of no use
            file.close();
            // Writes are buffered, so an error such as a full disk may show only when close()
            // flushes them; hence the check comes after closing.
            if (fetched == Fetched::Whole && file.error() != QFileDevice::NoError)
                return Fetched::Failed;
            return fetched;
        }
        // Hops count from 0, so with a limit of 5 the sixth request may still succeed, but a
        // redirect in its answer fails.
        if (hop == MaxRedirects)
            return Fetched::Failed;
        file.resize(0);
        file.seek(0);
        target = redirect;
    }
}

// Drives a state machine from socket signals inside a local event loop. Arriving bytes are added
// to buffer, take() consumes them according to stage, and end() records the outcome and stops the
// loop. The lambdas share the locals by reference, so none of them may run after this call
// returns.
Fetched NetworkFetcher::exchange(const QUrl& url, QFile& file, const FetchLimits& limits,
                                 QUrl& redirect)
{
    const bool tls = url.scheme() == QLatin1String("https");
    if ((!tls && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return Fetched::Failed;

    QSslSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.setReadBufferSize(ReadBufferSize);

    // A plain response goes Head, Body. A chunked one goes Head, then ChunkSize, ChunkData and
    // ChunkEnd for each chunk, and after the chunk of size 0 Trailer.
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };
    Stage stage = Stage::Head;
    QByteArray buffer; // what has arrived and is not taken yet
    qint64 headBytes = 0;
    qint64 left = -1; // bytes of the body or of the chunk still to come; -1: until the end
    qint64 written = 0;
    std::optional<Fetched> outcome;
    QEventLoop loop;

    // The first outcome stands. It is set before socket.abort(), because that may emit
    // disconnected at once and lead back here, where the second call must change nothing.
    auto end = [&](Fetched fetched) {
        if (outcome)
            return;
        outcome = fetched;
        socket.abort();
        loop.quit();
    };
    auto fail = [&] { end(Fetched::Failed); };
    // Lets abort() reach the locals of this call; it is cleared before returning.
    cancel_ = fail;

    // Takes body bytes from the buffer, but never one past the limit: the first
    // one beyond it ends the transfer.
    auto takeBody = [&] {
        // With 10 bytes left and 25 in the buffer, 10 are taken and 15 stay for the next stage.
        // Without a known length everything is taken.
        const qint64 take = left >= 0 ? std::min<qint64>(left, buffer.size()) : buffer.size();
        // Checked before writing: with 90 bytes written, a limit of 100 and 20 to take, none of
        // the 20 reach the file.
        if (written + take > limits.maxBytes) {
            end(Fetched::TooLarge);
            return;
        }
        if (take > 0 && file.write(buffer.constData(), take) != take) {
            fail();
            return;
        }
        written += take;
        buffer.remove(0, take);
        if (left >= 0)
            left -= take;
    };

    // Returns true when take() should go on with the buffer, false when it must stop, either for
    // more bytes or because the exchange has ended.
    auto takeHead = [&]() -> bool {
        const qsizetype blank = buffer.indexOf("\r\n\r\n");
        // The limit holds whether or not the blank line has come, so a head without an end cannot
        // grow the buffer indefinitely. headBytes also counts interim heads.
        if (blank < 0 || headBytes + blank + 4 > MaxHeaderBytes) {
            if (headBytes + buffer.size() > MaxHeaderBytes)
                fail();
            return false;
        }
        headBytes += blank + 4;
        const std::optional<ResponseHead> head = parseHead(buffer.left(blank));
        buffer.remove(0, blank + 4);
        if (!head) {
            fail();
            return false;
        }
        // The stage stays Head, so the next pass parses the head that follows in the same stream.
        if (head->status >= 100 && head->status < 200)
            return true; // an interim answer; the real one follows
        // Stored before the status is looked at, so a cookie set by a redirect is already sent
        // with the next request to that host. A cookie of the same name is replaced.
        for (const QByteArray& cookie : head->cookies) {
            const qsizetype equals = cookie.indexOf('=');
            cookies_[url.host()][cookie.left(equals)] = cookie.mid(equals + 1);
        }
        if (head->status >= 300 && head->status < 400 && !head->location.isEmpty()) {
            // A relative target is resolved against the current URL: "/b" keeps scheme, host and
            // port.
            const QUrl next = url.resolved(QUrl::fromEncoded(head->location));
            // A redirect may not lower the protection of the connection.
            if (tls && next.scheme() != QLatin1String("https")) {
                fail();
                return false;
            }
            redirect = next;
            // Whole here means only that the exchange went well; fetch() sees the redirect and
            // goes on.
            end(Fetched::Whole);
            return false;
        }
        // An error status is a failure whatever the size of its page, and
        // nothing of the page is written.
        if (head->status < 200 || head->status >= 300) {
            fail();
            return false;
        }
        // An announced length over the limit ends the transfer before any of the body is written.
        // An unannounced one is -1 and passes; takeBody() then keeps the limit.
        if (head->length > limits.maxBytes) {
            end(Fetched::TooLarge);
            return false;
        }
        // Chunked framing takes precedence over an announced length.
        if (head->chunked) {
            stage = Stage::ChunkSize;
        } else {
            stage = Stage::Body;
            left = head->length;
            if (left == 0)
                end(Fetched::Whole);
        }
        return true;
    };

    // Works through the buffer as far as it goes; returns when it needs more.
    auto take = [&] {
        while (!outcome) {
            switch (stage) {
            case Stage::Head:
                if (!takeHead())
                    return;
                break;
            case Stage::Body:
                takeBody();
                if (!outcome && left == 0)
                    end(Fetched::Whole);
                if (buffer.isEmpty())
                    return;
                break;
            case Stage::ChunkSize: {
                const qsizetype eol = buffer.indexOf("\r\n");
                // Without a line end the buffer waits for more, but only up to the line limit;
                // beyond that the transfer fails.
                if (eol < 0 || eol > MaxChunkLineBytes) {
                    if (buffer.size() > MaxChunkLineBytes)
                        fail();
                    return;
                }
                QByteArray line = buffer.left(eol);
                buffer.remove(0, eol + 2);
                // Extensions are cut off and the rest read as hexadecimal: "1a2b;name=value" gives
                // 0x1a2b, or 6699 bytes.
                if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                    line.truncate(semicolon);
                line = line.trimmed();
                bool ok = false;
                const qint64 size = line.toLongLong(&ok, 16);
                if (!ok || size < 0 || line.isEmpty()) {
                    fail();
                    return;
                }
                if (size == 0) {
                    stage = Stage::Trailer;
                } else {
                    left = size;
                    stage = Stage::ChunkData;
                }
                break;
            }
            case Stage::ChunkData:
                takeBody();
                if (!outcome && left == 0)
                    stage = Stage::ChunkEnd;
                if (buffer.isEmpty())
                    return;
                break;
            case Stage::ChunkEnd:
                // The CR LF after the chunk's data may arrive split over two reads, so both bytes
                // are awaited before they are compared.
                if (buffer.size() < 2)
                    return;
                if (!buffer.startsWith("\r\n")) {
                    fail();
                    return;
                }
                buffer.remove(0, 2);
                stage = Stage::ChunkSize;
                break;
            case Stage::Trailer: {
                const qsizetype eol = buffer.indexOf("\r\n");
                if (eol < 0 || headBytes + eol + 2 > MaxHeaderBytes) {
                    if (headBytes + buffer.size() > MaxHeaderBytes)
                        fail();
                    return;
                }
                // Trailer lines are discarded but count towards the same limit as the head. An
                // empty line ends the response.
                headBytes += eol + 2;
                buffer.remove(0, eol + 2);
                if (eol == 0)
                    end(Fetched::Whole);
                break;
            }
            }
        }
    };

    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallTimeout_);
    QObject::connect(&stallTimer, &QTimer::timeout, &loop, fail);
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, fail);

    // Runs once the connection is ready, under TLS only after the handshake, so the request is not
    // sent in the clear.
    auto send = [&] {
        stallTimer.start();
        QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + hostHeader(url) +
                             "\r\nAccept: " + AcceptHeader + "\r\nUser-Agent: " + UserAgentHeader +
                             "\r\nConnection: close\r\n";
        // constFind() adds no empty entry for a host without cookies. The pairs go out in name
        // order, as "a=1; b=2".
        const auto jar = cookies_.constFind(url.host());
        if (jar != cookies_.constEnd() && !jar->isEmpty()) {
            QList<QByteArray> pairs;
            for (auto cookie = jar->cbegin(); cookie != jar->cend(); ++cookie)
                pairs << cookie.key() + '=' + cookie.value();
            request += "Cookie: " + pairs.join("; ") + "\r\n";
        }
        socket.write(request + "\r\n");
    };
    // Each arrival restarts the stall timer. The loop drains the socket in portions, handing each
    // to take() before reading on, so the buffer stays small.
    auto arrive = [&] {
        stallTimer.start();
        while (!outcome && socket.bytesAvailable() > 0) {
            buffer += socket.read(ReadBufferSize);
            take();
        }
    };
    QObject::connect(&socket, tls ? &QSslSocket::encrypted : &QSslSocket::connected, &loop, send);
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, arrive);
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, [&] {
        // Bytes that came just before the close are taken first, since they may complete the
        // response; end() then has no effect.
        arrive();
        // A body without a length runs until the connection ends; anything
        // else cut off by the end of the connection is a failure.
        end(stage == Stage::Body && left < 0 ? Fetched::Whole : Fetched::Failed);
    });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         // A close by the server is left to the disconnected handler, as it is the
                         // normal end of a body without a length.
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             fail();
                     });

    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        socket.connectToHostEncrypted(url.host(), port);
    else
        socket.connectToHost(url.host(), port);
    stallTimer.start();
    // An unlimited deadline gets no timer: its remaining time is -1, which max() would turn into
    // 0, ending the transfer at once.
    if (!limits.deadline.isForever())
        deadlineTimer.start(static_cast<int>(std::max<qint64>(0, limits.deadline.remainingTime())));
    if (aborted_)
        fail();
    // A quit() before exec() has no effect, so the loop must not be entered once the outcome is
    // known.
    if (!outcome)
        loop.exec();
    stallTimer.stop();
    deadlineTimer.stop();
    cancel_ = nullptr;
    // Stops the socket's later signals, also those from its destruction, from reaching lambdas
    // whose locals are gone.
    socket.disconnect(&loop);
    // An abort wins even over an outcome recorded before it, which end() would have kept.
    if (aborted_)
        return Fetched::Failed;
    return *outcome;
}

// Sets the flag and ends the running exchange through cancel_, but does not wait: fetch() returns
// once its event loop has unwound. Without a fetch under way only the flag is set, and the next
// fetch clears it.
void NetworkFetcher::abort()
{
    aborted_ = true;
    if (cancel_)
        cancel_();
}

} // namespace korvel
