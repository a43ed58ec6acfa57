// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "ui/PrintPrompter.h"

namespace korvel {

// Qt's print preview, with the print dialog behind its print button.
class QtPrintPrompter : public PrintPrompter
{
public:
    void preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
};

} // namespace korvel
