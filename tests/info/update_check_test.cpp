// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "info/HttpFetcher.h"
#include "info/InfoText.h"
#include "info/LocalHttpServer.h"
#include "info/UpdateCheck.h"
#include "info/UpdateVersion.h"

namespace korvel {
namespace {

using testing::LocalHttpServer;

// One server number and the verdict it must lead to.
struct VersionCase
{
    int server;
    UpdateVerdict verdict;
};

TEST(UpdateVersion, judgesTheServerNumberAgainstOurOwn)
{
    // The program's own number is 330, so the verdict turns between 330 and 331. 0 is an error
    // because an unreadable value is parsed as 0. Negative numbers are simply lower than ours,
    // whatever their size.
    const VersionCase cases[] = {
        {0, UpdateVerdict::DataError},    {1, UpdateVerdict::UpToDate},
        {329, UpdateVerdict::UpToDate},   {330, UpdateVerdict::UpToDate},
        {331, UpdateVerdict::NewVersion}, {1000, UpdateVerdict::NewVersion},
        {-1, UpdateVerdict::UpToDate},    {-400, UpdateVerdict::UpToDate},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(judgeVersion(c.server), c.verdict) << c.server;
}

TEST(UpdateVersion, readsOnlyWholeNumbers)
{
    // Blanks around the number are allowed, but "3.4" and "33a" are not read up to the first odd
    // character: they give 0, as does 99999999999, which does not fit an int. judgeVersion() turns
    // that 0 into a data error.
    const std::pair<QString, int> cases[] = {
        {"330", 330}, {" 331 ", 331}, {"-5", -5}, {"3.4", 0},
        {"", 0},      {"abc", 0},     {"33a", 0}, {"99999999999", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseVersionValue(text), value) << text.toStdString();
}

TEST(InfoText, splitsLinesAndTellsUtf8FromCp1251)
{
    // All three line endings count, "\r\n" as one, and the ending of the last line does not add an
    // empty line.
    EXPECT_EQ(infoTextLines("one\r\ntwo\nthree\rfour\r\n"),
              QStringList({"one", "two", "three", "four"}));
    // A blank line inside the text is kept, while empty input gives no lines at all, not one empty
    // line.
    EXPECT_EQ(infoTextLines("a\r\n\r\nb"), QStringList({"a", "", "b"}));
    EXPECT_EQ(infoTextLines(""), QStringList());
    // "Новое" in UTF-8 with a byte-order mark, and in Windows-1251.
    EXPECT_EQ(infoTextLines("\xEF\xBB\xBF\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xB5"),
              QStringList({QStringLiteral("Новое")}));
    // These bytes are not valid UTF-8: 0xCD has to be followed by a byte from 0x80 to 0xBF, and
    // 0xEE is not one. So the text is read as Windows-1251.
    EXPECT_EQ(infoTextLines("\xCD\xEE\xE2\xEE\xE5"), QStringList({QStringLiteral("Новое")}));
    // Markup is text like any other.
    EXPECT_EQ(infoTextLines("<b>bold</b>"), QStringList({"<b>bold</b>"}));
}

// Runs the check without any window, against a local server and with an empty temporary folder as
// the program folder, so that whatever a check leaves behind can be seen.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running without a folder.
        ASSERT_TRUE(folder.isValid());
        server.serve("/files/info.txt", "Korvel 3.4\r\nНовые окна\r\n");
    }

    UpdateResult check(std::chrono::milliseconds timeLimit = UpdateCheckTimeLimit)
    {
        // The folder is passed with its closing slash. The last value is the author's address,
        // which the memo for an up-to-date program quotes.
        return runUpdateCheck(fetcher, {server.base(), folder.path() + "/", "me@example.org"},
                              timeLimit);
    }
    QString local(const QString& name) const { return folder.filePath(name); }
    // What is in the program folder.
    QStringList programFolder() const
    {
        // Hidden files are listed too, so a temporary file with a dotted name cannot stay
        // unnoticed. Subfolders are not listed.
        return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void writeLocal(const QString& name, const QByteArray& bytes)
    {
        QFile file(local(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readLocal(const QString& name) const
    {
        QFile file(local(name));
        // The placeholder keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder;
    LocalHttpServer server;
    // A transfer that gets no data for 400 ms is given up. Tests with pauses between bytes have to
    // stay below this, and the stall test measures it.
    NetworkFetcher fetcher{std::chrono::milliseconds(400)};
};

const QStringList ConnectionMemo{"Невозможно соединиться с сервером",
                                 "Вероятно, отсутствует подключение к интернет"};
const QStringList DataMemo{"Произошла ошибка во время загрузки данных с сервера",
                           "Попробуйте повторить попытку"};

TEST_F(UpdateCheckTest, newerVersionShowsInfoAndOffersTheDownload)
{
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    const UpdateResult result = check();
    EXPECT_EQ(result.status, "Доступна новая версия Korvel!");
    EXPECT_EQ(result.memo, QStringList({"Korvel 3.4", "Новые окна"}));
    EXPECT_TRUE(result.downloadOffered);
    EXPECT_TRUE(result.readError.isEmpty());
    EXPECT_FALSE(QFile::exists(local("ver.ini")));
    EXPECT_FALSE(QFile::exists(local("info.txt")));
}

TEST_F(UpdateCheckTest, ourOwnVersionIsNoUpdate)
{
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=330\r\n");
    const UpdateResult result = check();
    EXPECT_EQ(result.status, "Обновления не найдены");
    // info.txt is fetched for this verdict as well, but the memo shows the program's own text and
    // not the server's.
    EXPECT_EQ(result.memo,
              QStringList({"У Вас установлена самая новая версия Korvel",
                           "Если у Вас есть какие-либо пожелания и предложения по поводу "
                           "программы, то обязательно напишите автору: me@example.org"}));
    EXPECT_FALSE(result.downloadOffered);
    EXPECT_FALSE(QFile::exists(local("ver.ini")));
    EXPECT_FALSE(QFile::exists(local("info.txt")));
}

TEST_F(UpdateCheckTest, unexpectedVerIniIsADataError)
{
    // Each body fails to give a usable number in its own way: a plain 0, a value that parses as 0,
    // the wrong section, and a page that is no ini file at all. The 400 under the wrong section
    // would be an update if the section were ignored.
    const QByteArray bodies[] = {
        "[Korvel]\r\nVERSION=0\r\n",
        "[Korvel]\r\nVERSION=3.4\r\n",
        "[Other]\r\nVERSION=400\r\n",
        "<html><body>Сайт на обслуживании</body></html>",
    };
    // info.txt stays available throughout, so the status can come from ver.ini alone.
    for (const QByteArray& body : bodies) {
        server.serve("/files/ver.ini", body);
        const UpdateResult result = check();
        EXPECT_EQ(result.status, "Ошибка загрузки данных с сервера") << body.constData();
        EXPECT_EQ(result.memo, DataMemo);
        EXPECT_FALSE(result.downloadOffered);
        EXPECT_FALSE(QFile::exists(local("ver.ini")));
    }
}

TEST_F(UpdateCheckTest, missingInfoTextIsAConnectionFailureAndLeavesNothing)
{
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    // ver.ini has already announced 331 by then, yet a missing text turns the whole check into a
    // failure and the update is not mentioned.
    server.remove("/files/info.txt");
    const UpdateResult result = check();
    EXPECT_EQ(result.status, "Ошибка соединения с сервером");
    EXPECT_EQ(result.memo, ConnectionMemo);
    EXPECT_FALSE(result.downloadOffered);
    EXPECT_EQ(programFolder(), QStringList());
}

TEST_F(UpdateCheckTest, stoppedServerLeavesNothingAndTheNextCheckWorks)
{
    // Read while the server is still listening, so that it can come back on the same port for the
    // second check.
    const quint16 port = server.port();
    server.stop();
    const UpdateResult failed = check();
    EXPECT_EQ(failed.status, "Ошибка соединения с сервером");
    EXPECT_EQ(failed.memo, ConnectionMemo);
    EXPECT_EQ(programFolder(), QStringList());

    server.listen(port);
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=330\r\n");
    EXPECT_EQ(check().status, "Обновления не найдены");
    EXPECT_EQ(programFolder(), QStringList());
}

// A file of the program folder that happens to carry a download's name is not
// the check's to touch.
TEST_F(UpdateCheckTest, filesOfTheSameNameInTheProgramFolderStayAsTheyAre)
{
    // 999 would count as a new version, so the status shows that this file was not taken for the
    // download, and the last line that it was neither overwritten nor deleted.
    writeLocal("ver.ini", "[Korvel]\r\nVERSION=999\r\n");
    server.stop();
    EXPECT_EQ(check().status, "Ошибка соединения с сервером");
    EXPECT_EQ(readLocal("ver.ini"), "[Korvel]\r\nVERSION=999\r\n");
}

TEST_F(UpdateCheckTest, errorStatusIsAConnectionFailureAndItsPageIsNotKept)
{
    // With and without a page, to show that the status code decides and not the body. An empty
    // body with a good status is a data error instead, as the next test shows.
    for (const QByteArray& page : {QByteArray(), QByteArray(64 * 1024, '<')}) {
        server.serve("/files/ver.ini", page, 500);
        EXPECT_EQ(check().status, "Ошибка соединения с сервером");
        EXPECT_EQ(programFolder(), QStringList());
    }
}

TEST_F(UpdateCheckTest, emptyVerIniIsADataErrorAndLeavesNothing)
{
    // The transfer itself succeeds; it is the missing version number that fails the check.
    server.serve("/files/ver.ini", "");
    EXPECT_EQ(check().status, "Ошибка загрузки данных с сервера");
    EXPECT_EQ(programFolder(), QStringList());
}

// The status line and headers of an answer take 64 KB at most; a server that
// sends more, in one line or in many, is cut off at once.
TEST_F(UpdateCheckTest, headersPastTheirLimitEndTheCheckAsAConnectionFailure)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "one endless line" : "endless lines");
        // A new server for each mode, so the request and byte counts below start from zero.
        LocalHttpServer endless;
        if (mode == 0)
            endless.endlessHeaderLine("/files/ver.ini");
        else
            endless.endlessHeaderLines("/files/ver.ini");
        QElapsedTimer clock;
        clock.start();
        // With 20 seconds allowed, a check that ends within five was not ended by its time limit.
        const UpdateResult result =
            runUpdateCheck(fetcher, {endless.base(), folder.path() + "/", "me@example.org"},
                           std::chrono::seconds(20));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(result.status, "Ошибка соединения с сервером");
        EXPECT_EQ(endless.requests().size(), 1);
        // The client stopped reading soon after the limit.
        EXPECT_LT(endless.bytesStreamed(), 4 * 1024 * 1024);
        EXPECT_EQ(programFolder(), QStringList());
    }
}

TEST_F(UpdateCheckTest, headersJustInsideTheirLimitAreRead)
{
    const QByteArray newer = "[Korvel]\r\nVERSION=331\r\n";
    QByteArray headers;
    // Each line has 10 + 100 + 2 = 112 bytes, so the loop stops after 549 lines at 61488 bytes.
    // That leaves 4048 bytes below 64 KB for the status line and the server's own headers.
    while (headers.size() < 60 * 1024)
        headers += "X-Filler: " + QByteArray(100, 'f') + "\r\n";
    server.serveWithHeaders("/files/ver.ini", headers, newer);
    EXPECT_EQ(check().status, "Доступна новая версия Korvel!");

    // Adds 10 + 5120 + 2 = 5132 bytes, which makes 66620 and passes the limit of 65536 with the
    // filler alone.
    headers += QByteArray("X-Filler: ") + QByteArray(5 * 1024, 'f') + "\r\n";
    server.serveWithHeaders("/files/ver.ini", headers, newer);
    EXPECT_EQ(check().status, "Ошибка соединения с сервером");
}

// One check asks for each file once: a connection that breaks is a failed
// check, not a reason to ask again.
TEST_F(UpdateCheckTest, aBrokenConnectionIsNotAskedAgain)
{
    server.hangUp("/files/ver.ini");
    EXPECT_EQ(check().status, "Ошибка соединения с сервером");
    EXPECT_EQ(server.requests().size(), 1);

    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    server.hangUp("/files/info.txt");
    EXPECT_EQ(check().status, "Ошибка соединения с сервером");
    // The server goes on counting across both checks: one request from the first, then ver.ini and
    // info.txt once each.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(programFolder(), QStringList());
}

TEST_F(UpdateCheckTest, chunkedAnswersAndRedirectsAreFollowed)
{
    // The target is a path without a host, so it has to be resolved against the address that was
    // asked for.
    server.serveWithHeaders("/files/ver.ini", "Location: /moved/ver.ini\r\n", "", 302);
    server.serveChunked("/moved/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    server.serveChunked("/files/info.txt", "Korvel 3.4\r\nНовые окна\r\n");
    const UpdateResult result = check();
    EXPECT_EQ(result.status, "Доступна новая версия Korvel!");
    EXPECT_EQ(result.memo, QStringList({"Korvel 3.4", "Новые окна"}));
    // The redirect costs one extra request: ver.ini, its new place, then info.txt. ASSERT, because
    // the next line indexes the list.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[1].path, "/moved/ver.ini");
}

TEST_F(UpdateCheckTest, sendsTheRequestHeadersForBothFiles)
{
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=330\r\n");
    check();
    // Both files are asked for even though 330 brings no update.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, "/files/ver.ini");
    EXPECT_EQ(server.requests()[1].path, "/files/info.txt");
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("accept"), "text/html, */*");
        EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
        // The port belongs in the header because it is not the default one for HTTP.
        EXPECT_EQ(request.headers.value("host"), "127.0.0.1:" + QByteArray::number(server.port()));
    }
}

TEST_F(UpdateCheckTest, stalledTransferEndsAsAConnectionFailure)
{
    server.stall("/files/ver.ini");
    QElapsedTimer clock;
    clock.start();
    const UpdateResult result = check();
    EXPECT_EQ(result.status, "Ошибка соединения с сервером");
    EXPECT_EQ(result.memo, ConnectionMemo);
    // The stall limit is 400 ms. The lower bound shows that the check waited for it and did not
    // fail at once, with some slack for coarse timers.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_EQ(programFolder(), QStringList());
    // A stalled ver.ini is not asked for again, and info.txt is not asked for at all.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheckTest, unwritableProgramFolderIsAConnectionFailure)
{
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    // The folder does not exist, so no download can be stored there. The check finds that out
    // before it sends anything, which is why the server sees no request.
    const UpdateResult result =
        runUpdateCheck(fetcher, {server.base(), folder.path() + "/no such folder/", "m"});
    EXPECT_EQ(result.status, "Ошибка соединения с сервером");
    EXPECT_TRUE(server.requests().isEmpty());
}

// ver.ini that says 331, padded with comment lines to size bytes.
QByteArray paddedVerIni(qsizetype size)
{
    // These two lines take 23 bytes, so size must be at least that; a smaller one would give a
    // body longer than asked for.
    QByteArray body = "[Korvel]\r\nVERSION=331\r\n";
    // Adds comment lines of up to 1000 semicolons, each with its line ending. For 65536 bytes that
    // is 65 full lines, 65130 bytes, and a last one of 381 + 2 that lands exactly on size.
    while (body.size() + 2 < size)
        body += QByteArray(std::min<qsizetype>(size - body.size() - 2, 1000), ';') + "\r\n";
    // One or two bytes may be left, too few for a semicolon with its line ending; they are filled
    // without one. Otherwise this adds nothing.
    body += QByteArray(size - body.size(), ';');
    return body;
}

TEST_F(UpdateCheckTest, AnswersLargerThanTheirLimitAreADataError)
{
    struct Case
    {
        QByteArray verIni;
        QByteArray infoText;
        QString status;
    };
    const QByteArray newer = "[Korvel]\r\nVERSION=331\r\n";
    // Each limit is tried at its exact size, which must pass, and one byte above, which must not:
    // 64 KB for ver.ini and 1 MB for info.txt.
    const Case cases[] = {
        {paddedVerIni(64 * 1024), "Korvel 3.4", "Доступна новая версия Korvel!"},
        {paddedVerIni(64 * 1024 + 1), "Korvel 3.4", "Ошибка загрузки данных с сервера"},
        {newer, QByteArray(1024 * 1024, 'a'), "Доступна новая версия Korvel!"},
        {newer, QByteArray(1024 * 1024 + 1, 'a'), "Ошибка загрузки данных с сервера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1 + %2 bytes").arg(c.verIni.size()).arg(c.infoText.size()).toStdString());
        server.serve("/files/ver.ini", c.verIni);
        server.serve("/files/info.txt", c.infoText);
        const UpdateResult result = check();
        EXPECT_EQ(result.status, c.status);
        // The accepted cases skip this part, because their memo is the text that was served.
        if (c.status == updatetext::DataStatus) {
            EXPECT_EQ(result.memo, DataMemo);
            EXPECT_FALSE(result.downloadOffered);
        }
        EXPECT_FALSE(QFile::exists(local("ver.ini")));
        EXPECT_FALSE(QFile::exists(local("info.txt")));
    }
}

TEST_F(UpdateCheckTest, AnAnswerWithoutEndIsCutAtItsLimitAndIsADataError)
{
    for (const QByteArray path : {"/files/ver.ini", "/files/info.txt"}) {
        SCOPED_TRACE(path.toStdString());
        // Both files get good answers first, and then the one under test is replaced. Served
        // afterwards, the good answer would take the endless one's place.
        server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
        server.serve("/files/info.txt", "Korvel 3.4");
        server.streamWithoutEnd(path);
        QElapsedTimer clock;
        clock.start();
        const UpdateResult result = check();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(result.status, "Ошибка загрузки данных с сервера");
        EXPECT_EQ(result.memo, DataMemo);
        EXPECT_FALSE(QFile::exists(local("ver.ini")));
        EXPECT_FALSE(QFile::exists(local("info.txt")));
    }
}

TEST_F(UpdateCheckTest, TheFetcherNeverWritesMoreThanTheLimit)
{
    server.streamWithoutEnd("/stream");
    const QString path = local("stream.bin");
    // Hides the fixture's fetcher and has a longer stall limit, so that a slow moment does not end
    // the transfer before the size limit does.
    NetworkFetcher fetcher(std::chrono::milliseconds(2000));
    EXPECT_EQ(
        fetcher.fetch(QUrl(server.base() + "/stream"), path, {64 * 1024, QDeadlineTimer(10000)}),
        Fetched::TooLarge);
    // A file that is not there has size 0 and passes as well; what counts is that no more than the
    // limit reaches the disk.
    EXPECT_LE(QFileInfo(path).size(), 64 * 1024);
    // More than the limit was sent, so the fetcher really had to stop by itself.
    EXPECT_GT(server.bytesStreamed(), 64 * 1024);

    server.serve("/big", QByteArray(5000, 'b'));
    // The same 5000 bytes against a limit of 4999 and then of 5000: the limit itself is still
    // allowed.
    EXPECT_EQ(fetcher.fetch(QUrl(server.base() + "/big"), path, {4999, QDeadlineTimer(10000)}),
              Fetched::TooLarge);
    EXPECT_LE(QFileInfo(path).size(), 4999);
    EXPECT_EQ(fetcher.fetch(QUrl(server.base() + "/big"), path, {5000, QDeadlineTimer(10000)}),
              Fetched::Whole);
    // Exactly 5000 bytes: the fetch replaced what the earlier ones had left at this path and did
    // not append to it.
    EXPECT_EQ(readLocal("stream.bin"), QByteArray(5000, 'b'));
}

TEST_F(UpdateCheckTest, ATricklingServerIsCutOffAtTheTimeLimitOfTheWholeCheck)
{
    // One byte every 100 ms keeps the connection alive far inside the stall
    // limit; the whole check still ends at its own limit.
    for (const QByteArray path : {"/files/ver.ini", "/files/info.txt"}) {
        SCOPED_TRACE(path.toStdString());
        server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
        server.serve("/files/info.txt", "Korvel 3.4");
        // 60 bytes at 100 ms each would take six seconds, far more than the 700 ms this check is
        // given.
        server.trickle(path, 100, 60);
        QElapsedTimer clock;
        clock.start();
        const UpdateResult result = check(std::chrono::milliseconds(700));
        // The lower bound shows that the check was not given up early, the upper one that it did
        // not wait for the six seconds to pass.
        EXPECT_GE(clock.elapsed(), 600);
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_EQ(result.status, "Ошибка соединения с сервером");
        EXPECT_EQ(result.memo, ConnectionMemo);
    }
}

} // namespace
} // namespace korvel
