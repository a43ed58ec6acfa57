// SPDX-License-Identifier: GPL-3.0-or-later
// The exported page as a real browser lays it out: Debian's Chromium, headless,
// at 1280 pixels. A date, a type or a name is never split across lines; a
// title or a comment too long for its column wraps inside the column and the
// page does not grow wider than the window. The screenshot of the page is left
// in screenshots/ of the test's folder for a look.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/CatalogueExport.h"

namespace korvel {
namespace {

QString chromium()
{
    for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (QFileInfo(QString::fromLatin1(name)).isExecutable())
            return QString::fromLatin1(name);
    }
    return {};
}

// Runs the browser on a page with a profile of its own that is thrown away,
// nothing fetched or updated in the background.
QByteArray runChromium(const QString& browser, const QStringList& what)
{
    QTemporaryDir profile;
    QStringList arguments = {QStringLiteral("--headless"),
                             QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"),
                             QStringLiteral("--disable-sync"),
                             QStringLiteral("--hide-scrollbars"),
                             QStringLiteral("--window-size=1280,900"),
                             QStringLiteral("--user-data-dir=") + profile.path()};
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox"); // the sandbox refuses to run as root
    arguments << what;
    QProcess process;
    process.start(browser, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "chromium did not finish";
        return {};
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A household's discs: short columns of words and dates, a few long titles
// and comments, one of them a single word longer than any column.
TextTable households()
{
    ShownDiscs discs;
    discs.titles = {QStringLiteral("#"),           QStringLiteral("Название CD"),
                    QStringLiteral("Тип"),         QStringLiteral("Жанр"),
                    QStringLiteral("Владелец"),    QStringLiteral("У кого диск"),
                    QStringLiteral("Дата записи"), QStringLiteral("Дата возврата")};
    const QStringList titles = {
        QStringLiteral("Ёжик в тумане"),
        QStringLiteral("Сборник мультфильмов киностудии «Союзмультфильм» за семидесятые и "
                       "восьмидесятые годы, том третий, дополненный"),
        QStringLiteral("Doom"),
        QStringLiteral("Очень_длинное_название_без_единого_пробела_которое_не_помещается_ни_"
                       "в_одну_колонку_таблицы"),
        QStringLiteral("Rock'n'Roll, том 2")};
    const QStringList comments = {
        QString(),
        QStringLiteral("Подарок на день рождения. Диск немного поцарапан, но читается во "
                       "всех проигрывателях, кроме старого в гостиной."),
        QStringLiteral("Первая строка\nвторая"), QString(), QStringLiteral("Вернуть до лета")};
    for (int i = 0; i < titles.size(); ++i) {
        discs.rows << QStringList{QString::number(i + 1),
                                  titles[i],
                                  i % 2 ? QStringLiteral("Мультфильм") : QStringLiteral("Игры"),
                                  QStringLiteral("Приключения"),
                                  QStringLiteral("Владелец"),
                                  QStringLiteral("Александра"),
                                  QStringLiteral("20.12.2026"),
                                  QStringLiteral("31.12.2026")};
        discs.comments << comments[i];
    }
    return discs.withComments();
}

// For every cell: its column, whether it may wrap words, and each of its
// words that the browser split across lines; then the page's width.
const char MeasureScript[] = R"(<script>
const report = {broken: [], pageWidth: document.documentElement.scrollWidth,
                windowWidth: window.innerWidth, cells: 0};
for (const cell of document.querySelectorAll('td, th')) {
  report.cells++;
  const text = cell.firstChild;
  if (!text || text.nodeType !== Node.TEXT_NODE) continue;
  const re = /\S+/g;
  let m;
  while ((m = re.exec(text.data)) !== null) {
    const range = document.createRange();
    range.setStart(text, m.index);
    range.setEnd(text, m.index + m[0].length);
    const lines = new Set(Array.from(range.getClientRects()).map(r => Math.round(r.top)));
    if (lines.size > 1)
      report.broken.push({column: cell.cellIndex, free: cell.classList.contains('text'),
                          word: m[0]});
  }
}
const out = document.createElement('pre');
out.id = 'korvel-report';
out.textContent = JSON.stringify(report);
document.body.appendChild(out);
</script>)";

TEST(HtmlExportLayout, WordsAndDatesStayWholeAndOnlyLongTextWraps)
{
    const QString browser = chromium();
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    const QByteArray page = catalogue_export::html(
        households(), QStringLiteral("Каталог дисков «discs» — Все диски — по названию — "
                                     "20.12.2026 — Количество дисков: 5"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // The page as exported, for the eye.
    const QString exported = folder.filePath(QStringLiteral("discs.html"));
    {
        QFile file(exported);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page);
    }
    QDir().mkpath(QStringLiteral("screenshots"));
    const QString shot = QDir(QStringLiteral("screenshots"))
                             .absoluteFilePath(QStringLiteral("html-export-1280.png"));
    QFile::remove(shot);
    runChromium(browser,
                {QStringLiteral("--screenshot=") + shot, QUrl::fromLocalFile(exported).toString()});
    EXPECT_TRUE(QFileInfo(shot).size() > 0) << shot.toStdString();
    std::printf("screenshot: %s\n", qPrintable(shot));

    // The same page and style, measured: the policy that keeps the exported
    // page from running anything is left out so that the measuring script runs.
    QString measured = QString::fromUtf8(page);
    measured.remove(
        QRegularExpression(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\"[^>]*>")));
    ASSERT_FALSE(measured.contains(QStringLiteral("Content-Security-Policy")));
    measured.replace(QStringLiteral("</body>"),
                     QString::fromUtf8(MeasureScript) + QStringLiteral("</body>"));
    const QString measuring = folder.filePath(QStringLiteral("measured.html"));
    {
        QFile file(measuring);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(measured.toUtf8());
    }
    const QString dom = QString::fromUtf8(runChromium(
        browser, {QStringLiteral("--dump-dom"), QUrl::fromLocalFile(measuring).toString()}));
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("<pre id=\"korvel-report\">(.*)</pre>")).match(dom);
    ASSERT_TRUE(found.hasMatch()) << dom.left(2000).toStdString();
    QString json = found.captured(1);
    json.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    ASSERT_GT(report.value(QStringLiteral("cells")).toInt(), 50) << json.toStdString();

    EXPECT_LE(report.value(QStringLiteral("pageWidth")).toInt(),
              report.value(QStringLiteral("windowWidth")).toInt());
    for (const QJsonValue& value : report.value(QStringLiteral("broken")).toArray()) {
        const QJsonObject broken = value.toObject();
        const QString word = broken.value(QStringLiteral("word")).toString();
        // Only a word too long for any column may break, and only in a title
        // or a comment.
        EXPECT_TRUE(broken.value(QStringLiteral("free")).toBool() && word.size() > 40)
            << "column " << broken.value(QStringLiteral("column")).toInt() << ": «"
            << word.toStdString() << "» is split across lines";
    }
}

} // namespace
} // namespace korvel
