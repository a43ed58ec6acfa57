// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NumberedErrors.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/BuildSettings.h"
#include "store/UrlOpener.h"
#include "support/MailDraft.h"

using namespace korvel;

namespace {

// Checks the table of numbered errors 3201 to 3215 and what show() does with one: ask through a
// Prompter, hand back an answer, and open a mail draft when a report is offered and the answer is
// Yes. Two test doubles take the place of the user and the mail program: one records each message
// and returns a set answer, the other records the URLs. Tests set the answer first, call show(),
// then look at both records; new doubles for each code keep the counts to a single call.
struct AskedMessage
{
    QString caption;
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
};

class ScriptedPrompter : public Prompter
{
public:
    // Returned by message() without change, so it must be set before show() is called.
    Answer next = Answer::No;
    std::vector<AskedMessage> asked;

    Answer message(const QString& caption, const QString& text, MessageIcon icon,
                   MessageButtons buttons) override
    {
        asked.push_back({caption, text, icon, buttons});
        return next;
    }
    // This and the overrides below leave no record, so an error shown through showError() would
    // leave asked empty and fail the size check.
    void showError(const QString&, const QString&) override {}
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    bool chooseFont(QFont&) override { return false; }
    bool chooseColor(QColor&) override { return false; }
};

class RecordingUrls : public UrlOpener
{
public:
    std::vector<QUrl> opened;
    // Keeps the URL and starts no program, so a test can take the draft apart.
    void open(const QUrl& url) override { opened.push_back(url); }
};

} // namespace

TEST(NumberedErrors, TextsAreExactWithCarriageReturns)
{
    // The lines are parted by a bare carriage return, and 3215 has one in mid-sentence; a line
    // feed in its place would fail the comparison.
    EXPECT_EQ(numbered_errors::entry(3201).text,
              QStringLiteral("Error 3201 @ BaseUpgrade - Ошибка упаковки БД!\rВозможно, файл занят "
                             "другим приложением.\rИмя файла не должно содержать пробелов!\r"
                             "Отправить автору уведомление об ошибке?"));
    EXPECT_EQ(
        numbered_errors::entry(3207).text,
        QStringLiteral("Error 3207 @ BaseCreate - Ошибка Инициализации ADO!\rЕсли у Вы работаете "
                       "в Windows 98, то установите Office XP.\rБолее подробную информацию "
                       "читайте на сайте программы в разделе FAQ.\rОтправить автору "
                       "уведомление об ошибке?"));
    EXPECT_EQ(numbered_errors::entry(3209).text,
              QStringLiteral("Error 3209 @ BaseSave - Ошибка сохранения БД!\rВозможно, файл занят "
                             "другим приложением.\rИмя файла не должно содержать пробелов!"));
    EXPECT_EQ(numbered_errors::entry(3214).text,
              QStringLiteral("Error 3214 @ BaseSave - Ошибка создания БД!\rИмя файла содержит "
                             "недопустимый символ - пробел.\rЗаменить пробел в имени файла нижним "
                             "подчеркиванием?"));
    EXPECT_EQ(
        numbered_errors::entry(3215).text,
        QStringLiteral("Error 3215 @ MainActivate - Ошибка загрузки БД! База данных не найдена "
                       "или в \rini-файле программы содержится неверная информация. Создайте "
                       "или загрузите БД."));
}

TEST(NumberedErrors, EveryCodeHasItsHeadAndOnly3206HasItsOwnCaption)
{
    for (int code = 3201; code <= 3215; ++code) {
        const NumberedError& e = numbered_errors::entry(code);
        EXPECT_EQ(e.code, code);
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("Error %1 @ ").arg(code))) << code;
        EXPECT_EQ(e.caption,
                  code == 3206 ? QStringLiteral("Создание базы данных") : QStringLiteral("Ошибка"))
            << code;
        // Written out by hand, so the offersReport flag is checked against something outside the
        // table. The last test reaches the offer by another way, the closing sentence of the text.
        const bool reports = code == 3201 || code == 3202 || code == 3204 || code == 3207;
        EXPECT_EQ(e.offersReport, reports) << code;
    }
    // The nearest codes outside either end throw; no entry is returned for them.
    EXPECT_THROW(numbered_errors::entry(3200), std::out_of_range);
    EXPECT_THROW(numbered_errors::entry(3216), std::out_of_range);
}

TEST(NumberedErrors, YesMailsAReportOnlyWhereOneIsOffered)
{
    struct Case
    {
        int code;
        Answer answer;
        // Differs from answer in one case: Cancel on 3202 comes back as No. For 3210 a Yes is
        // returned as it is, though it opens no mail.
        Answer returned;
        bool mailed;
    };
    const Case cases[] = {
        {3202, Answer::Yes, Answer::Yes, true},    {3202, Answer::No, Answer::No, false},
        {3202, Answer::Cancel, Answer::No, false}, {3210, Answer::Yes, Answer::Yes, false},
        {3212, Answer::Ok, Answer::Ok, false},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        RecordingUrls urls;
        prompter.next = c.answer;
        EXPECT_EQ(numbered_errors::show(c.code, prompter, urls), c.returned) << c.code;
        // ASSERT, since the next lines read asked[0].
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].icon, MessageIcon::Warning);
        EXPECT_EQ(prompter.asked[0].text, numbered_errors::entry(c.code).text);
        ASSERT_EQ(urls.opened.size(), c.mailed ? 1u : 0u) << c.code;
        if (c.mailed) {
            EXPECT_EQ(test::mailDraftOf(urls.opened[0]),
                      (test::MailDraft{QStringLiteral("mailto"), build::supportMail(),
                                       QStringLiteral("KORVEL ERROR %1").arg(c.code)}));
        }
    }
}

// The new mail a Yes opens: to the support address, its subject naming the
// error, for each error that offers a report and for no other.
TEST(NumberedErrors, TheReportMailGoesToSupportWithTheErrorInItsSubject)
{
    for (int code = 3201; code <= 3215; ++code) {
        ScriptedPrompter prompter;
        RecordingUrls urls;
        // Yes to each code, so what decides about the mail is the error and not the answer. 3214
        // also ends in a question, about replacing a blank in the file name, and must open
        // nothing.
        prompter.next = Answer::Yes;
        numbered_errors::show(code, prompter, urls);
        const bool offers = prompter.asked[0].text.endsWith(
            QStringLiteral("Отправить автору уведомление об ошибке?"));
        ASSERT_EQ(urls.opened.size(), offers ? 1u : 0u) << code;
        if (!offers)
            continue;
        EXPECT_EQ(test::mailDraftOf(urls.opened[0]),
                  (test::MailDraft{QStringLiteral("mailto"), build::supportMail(),
                                   QStringLiteral("KORVEL ERROR ") + QString::number(code)}))
            << code;
    }
}
