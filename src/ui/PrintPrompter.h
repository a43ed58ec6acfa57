// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QPrinter;

namespace korvel {

// The print preview and the print dialog behind one seam, as the Prompter is
// for message boxes and file dialogs. The program passes the one that shows
// Qt's dialogs; tests pass one that prints straight into a PDF file.
class PrintPrompter
{
public:
    virtual ~PrintPrompter() = default;

    // Shows the pages that paint draws on printer; the preview's print button
    // opens the print dialog (a printer, or a PDF file) and prints them there.
    // Returns when the preview is closed.
    virtual void preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
};

} // namespace korvel
