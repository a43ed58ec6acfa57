// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/HandedFiles.h"

#include <QApplication>

#include "shell/Tmain.h"
#include "ui/ProgramEnd.h"
#include "view/LongWork.h"

namespace korvel {

namespace {

// How often a waiting file looks again whether the window is free.
constexpr int RetryMs = 150;

} // namespace

HandedFiles::HandedFiles(Tmain& main, QObject* parent) : QObject(parent), main_(main)
{
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &HandedFiles::openWhenReady);
}

void HandedFiles::hand(const QString& file)
{
    files_ << file;
    retry_.start(0);
}

void HandedFiles::openWhenReady()
{
    while (!files_.isEmpty()) {
        const ProgramEnd* ender = main_.state().ender;
        if (ender && ender->ended()) {
            files_.clear();
            return;
        }
        // The activation's own questions and any dialog the user has open are
        // modal: the file waits for them, as a click on «Загрузить» would, and
        // for long work under way.
        if (main_.activationCount() == 0 || main_.isHidden() || LongWork::busy() ||
            QApplication::activeModalWidget() != nullptr) {
            retry_.start(RetryMs);
            return;
        }
        main_.loadCatalogueFile(files_.takeFirst());
    }
}

} // namespace korvel
