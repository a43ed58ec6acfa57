// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NumberedErrors.h"

#include <array>
#include <stdexcept>

#include "store/BuildSettings.h"
#include "store/UrlOpener.h"

namespace korvel::numbered_errors {
namespace {

// Texts shared by several codes, after the "Error <code> @ <place> - " head.
const QString FileInUse = QStringLiteral("Возможно, файл занят другим приложением.\r"
                                         "Имя файла не должно содержать пробелов!");
// Starts with a line break, so it can be added to a finished body. The rows that carry it have
// Yes/No buttons and offersReport set, because show opens the report only on a Yes.
const QString AskReport = QStringLiteral("\rОтправить автору уведомление об ошибке?");
const QString InitFailed =
    QStringLiteral("Ошибка Инициализации ADO!\r"
                   "Если у Вы работаете в Windows 98, то установите Office XP.\r"
                   "Более подробную информацию читайте на сайте программы в разделе FAQ.");
// Ends in a question, so the rows using it have Yes/No buttons but offer no report: the Yes is an
// answer for the caller to act on.
const QString BlankInName = QStringLiteral("Имя файла содержит недопустимый символ - пробел.\r"
                                           "Заменить пробел в имени файла нижним подчеркиванием?");

// Code 3206 with "BaseCreate" gives "Error 3206 @ BaseCreate - ", which the row's body follows
// directly.
QString head(int code, const char* place)
{
    return QStringLiteral("Error %1 @ %2 - ").arg(code).arg(QLatin1String(place));
}

// The source form of one message: the place and body are kept apart here and joined by buildTable.
// The members are filled by position, so their order has to match the rows; the three flags in
// particular would swap without any complaint from the compiler.
struct Row
{
    int code;
    const char* place;
    QString body;
    MessageButtons buttons;
    bool offersReport;
    bool endsProgram;
    bool emptiesBaseFile;
    // Comes last so that a row may leave it out; 3206 is the one that gives its own caption.
    QString caption = QStringLiteral("Ошибка");
};

// The rows must stand in ascending order of code without gaps, because entry finds a message by
// its position. A new code means another row at the end, a larger array size here and in entry,
// and a new upper bound in entry's check.
std::array<NumberedError, 15> buildTable()
{
    using B = MessageButtons;
    const QString loadFailed = QStringLiteral("Ошибка загрузки БД!\r");
    const QString saveFailed = QStringLiteral("Ошибка сохранения БД!\r");
    const Row rows[] = {
        {3201, "BaseUpgrade", QStringLiteral("Ошибка упаковки БД!\r") + FileInUse + AskReport,
         B::YesNo, true, false, true},
        {3202, "BaseLoad", loadFailed + FileInUse + AskReport, B::YesNo, true, true, true},
        {3203, "MainActivate", InitFailed, B::Ok, false, true, false},
        {3204, "MainActivate", loadFailed + FileInUse + AskReport, B::YesNo, true, true, true},
        {3205, "MainActivate", InitFailed, B::Ok, false, true, false},
        {3206, "BaseCreate",
         QStringLiteral("Ошибка создания БД!\rФайл с таким именем уже существует."), B::Ok, false,
         false, false, QStringLiteral("Создание базы данных")},
        {3207, "BaseCreate", InitFailed + AskReport, B::YesNo, true, true, true},
        {3208, "BaseSave", saveFailed + FileInUse, B::Ok, false, true, false},
        {3209, "BaseSave", saveFailed + FileInUse, B::Ok, false, true, true},
        {3210, "BaseLoad",
         loadFailed + QStringLiteral("В имени файла содержится символ пробел.\r"
                                     "Переименовать файл, заменив пробел нижним подчеркиванием?"),
         B::YesNo, false, false, false},
        {3211, "BaseLoad",
         QStringLiteral("Ошибка переименования файла!\r"
                        "Файл с таким именем уже существует.\rЗаменить этот файл?"),
         B::YesNo, false, false, false},
        {3212, "BaseLoad",
         loadFailed + QStringLiteral("Файл не существует! Введите другое имя файла."), B::Ok, false,
         false, false},
        {3213, "BaseSave", saveFailed + BlankInName, B::YesNo, false, false, false},
        // Raised by the create command, yet it names BaseSave: the message has always read so.
        {3214, "BaseSave", QStringLiteral("Ошибка создания БД!\r") + BlankInName, B::YesNo, false,
         false, false},
        {3215, "MainActivate",
         QStringLiteral("Ошибка загрузки БД! База данных не найдена или в \r"
                        "ini-файле программы содержится неверная информация. Создайте или "
                        "загрузите БД."),
         B::Ok, false, false, false},
    };
    std::array<NumberedError, 15> table;
    // Runs over the size of the array, not of the rows, so the two counts have to agree.
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& r = rows[i];
        table[i] = NumberedError{r.code,           r.caption,      head(r.code, r.place) + r.body,
                                 r.buttons,        r.offersReport, r.endsProgram,
                                 r.emptiesBaseFile};
    }
    return table;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const NumberedError& entry(int code)
{
    static const std::array<NumberedError, 15> table = buildTable();
    // Guards the subtraction below: 3201 maps to position 0 and 3215 to 14, while any other code
    // would index outside the table.
    if (code < 3201 || code > 3215)
        throw std::out_of_range("no numbered error " + std::to_string(code));
    return table[size_t(code - 3201)];
}

// For 3204 the subject reads "KORVEL ERROR 3204" once decoded. The code is plain digits and needs
// no encoding of its own.
QUrl reportAddress(int code)
{
    // The subject is already percent-encoded; TolerantMode keeps %20 as it stands.
    return QUrl(QStringLiteral("mailto:") + build::supportMail() +
                    QStringLiteral("?subject=KORVEL%20ERROR%20") + QString::number(code),
                QUrl::TolerantMode);
}

// Shows the message and reduces the reply to what the buttons allow. The endsProgram and
// emptiesBaseFile flags are not acted on here; a caller that needs them reads them through entry.
// An unknown code throws before anything is shown.
Answer show(int code, Prompter& prompter, UrlOpener& urls)
{
    const NumberedError& e = entry(code);
    const Answer answer = prompter.message(e.caption, e.text, MessageIcon::Warning, e.buttons);
    // A message with a single button has one outcome, whatever the prompter returned, for example
    // when the window was just closed.
    if (e.buttons == MessageButtons::Ok)
        return Answer::Ok;
    // Any reply other than Yes counts as No, so neither a report nor the caller's action follows
    // without a clear consent.
    if (answer != Answer::Yes)
        return Answer::No;
    if (e.offersReport)
        urls.open(reportAddress(code));
    // Also returned for questions without a report, such as 3210 on renaming the file, where the
    // caller carries out what was asked.
    return Answer::Yes;
}

} // namespace korvel::numbered_errors
