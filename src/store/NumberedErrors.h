// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include "store/Prompter.h"

namespace korvel {

class UrlOpener;

// Korvel's numbered error messages, 3201 to 3215. Each is a task-modal warning
// box whose text begins "Error <code> @ <place> - "; a '\r' in a text is a line
// break. Some offer to mail a report to the maintainer, some end the program:
// the caller does what follows (going back to its dialog, going on, or ending
// the program at once through its own seam), the table only says which.
struct NumberedError
{
    int code = 0;
    QString caption;        // "Ошибка", except 3206
    QString text;           // exact, with '\r' line breaks
    MessageButtons buttons; // Ok or YesNo
    bool offersReport;      // Yes mails a report (3201, 3202, 3204, 3207)
    bool endsProgram;       // the program ends at once after the message, without the exit splash
    bool emptiesBaseFile;   // "Base File" is written empty before the message
};

namespace numbered_errors {

// The entry of a code; throws std::out_of_range for a code outside 3201-3215.
const NumberedError& entry(int code);

// "mailto:" + the build's support address + "?subject=KORVEL%20ERROR%20" + code.
QUrl reportAddress(int code);

// Shows the message through prompter. When the error offers a report and the
// answer is Yes, opens the report address through urls. Returns the answer;
// anything but Yes counts as No (Ok for the one-button messages).
Answer show(int code, Prompter& prompter, UrlOpener& urls);

} // namespace numbered_errors
} // namespace korvel
