// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Tstats.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>

#include "info/StatisticsPicture.h"
#include "store/Clock.h"
#include "store/FileToWrite.h"
#include "store/LoanStatistics.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"
#include "ui/PrintPrompter.h"

namespace korvel {

namespace {
// Shows the catalogue's statistics as a picture and lets the user save or print it. The
// constructor only lays out the window; the numbers arrive through refresh(), which has to be
// called before the picture has anything to show. Saving and printing both render through
// picture->image(), so they give the numbers of the last successful refresh() and do not count
// again.
const QString Caption = QStringLiteral("Статистика");
// As large as the design drew it, smaller on a screen that has less room.
QSize fittedClient(QWidget& near)
{
    const QSize design(900, 680);
    const QScreen* screen = near.screen();
    if (!screen)
        return design;
    // Width and height are limited separately, after leaving 32 and 64 pixels of the available
    // area free. An area of 800 x 600 gives 768 x 536, while 1024 x 768 leaves the full 900 x 680.
    return design.boundedTo(screen->availableGeometry().size() - QSize(32, 64));
}
} // namespace

Tstats::Tstats(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, fittedClient(main.widget()), &main.widget()), state_(state), main_(main)
{
    setObjectName(QStringLiteral("Tstats"));
    // The layout starts from the real size, which may be smaller than the design.
    const int clientWidth = size().width();
    const int clientHeight = size().height();
    addDragSurface(addTitle(Caption, 8));
    picture = new StatisticsPicture(this);
    // Keeps 30 pixels above for the title and 40 below for the panels: at a height of 680 the
    // picture ends at 640 and the panels start at 648.
    picture->setGeometry(8, 30, clientWidth - 16, clientHeight - 30 - 40);
    picture->setAccessibleName(Caption);
    addResetSurface(picture);

    const int top = clientHeight - 32;
    // The row is reckoned from the right edge with gaps of 8, taking the closing panel as 73 wide.
    // At a width of 900 the panels start at 593, 721 and 819.
    savebtn = addPanel(QStringLiteral("savebtn"), QStringLiteral("Сохранить PNG..."),
                       {clientWidth - 8 - 73 - 8 - 90 - 8 - 120, top}, QSize(120, 23));
    printbtn = addPanel(QStringLiteral("printbtn"), QStringLiteral("Печать..."),
                        {clientWidth - 8 - 73 - 8 - 90, top}, QSize(90, 23));
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"),
                        {clientWidth - 8 - 73, top});
    closebtn->setFocusPolicy(Qt::StrongFocus);
    setCancelPanel(closebtn);
    connect(savebtn, &PanelButton::clicked, this, &Tstats::savebtnClick);
    connect(printbtn, &PanelButton::clicked, this, &Tstats::printbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Tstats::closebtnClick);
}

Tstats::~Tstats() = default;

bool Tstats::refresh()
{
    // When gathering throws a StoreError, setStatistics is not reached and the picture keeps its
    // earlier numbers.
    try {
        picture->setStatistics(
            loans::gatherStatistics(main_.connection(), state_.BaseFile, state_.clock->today()));
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
        return false;
    }
    return true;
}

void Tstats::savebtnClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Сохранение статистики");
    request.filterText = QStringLiteral("Рисунок PNG ( *.png )");
    request.pattern = QStringLiteral("*.png");
    request.defaultSuffix = QStringLiteral("png");
    // Proposes a whole file path, not just a folder. BaseDir is joined without a separator, so it
    // must end in one; only the last suffix of the base's name is dropped, so "my.discs.db" gives
    // "my.discs_stats.png".
    request.directory = state_.BaseDir + QFileInfo(state_.BaseFile).completeBaseName() +
                        QStringLiteral("_stats.png");
    const QString chosen = askFileToWrite(*state_.prompter, Caption, request);
    if (chosen.isEmpty())
        return;
    // Twice the screen's pixels at the least, so that the picture prints sharp.
    const QImage image = picture->image(std::max<qreal>(2.0, devicePixelRatioF()));
    QSaveFile file(chosen);
    // QSaveFile puts the new content in place only at commit(), so a failure in an earlier step
    // leaves an existing file of that name as it was. The order matters: each step runs only if
    // the one before it succeeded.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        state_.prompter->showError(QStringLiteral("Не удалось сохранить рисунок в файл %1: %2")
                                       .arg(QDir::toNativeSeparators(chosen), file.errorString()));
        return;
    }
    main_.showResult(QStringLiteral("Статистика сохранена в файл ") +
                     QDir::toNativeSeparators(chosen));
}

void Tstats::printbtnClick()
{
    if (!state_.printing)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Caption);
    printer.setCreator(QStringLiteral("Korvel"));
    printer.setPageOrientation(QPageLayout::Landscape);
    state_.printing->preview(printer, [this](QPrinter& target) {
        QPainter painter(&target);
        // The painter is inactive when the printer could not be started; nothing can be drawn
        // then.
        if (!painter.isActive())
            return;
        // The picture keeps its proportions on the page, drawn four times
        // finer than the screen shows it.
        const QImage image = picture->image(4.0);
        const QRect page = painter.viewport();
        // The largest size of the same proportions that fits. A picture of 884 x 610 on a page of
        // 3000 x 2000 becomes 2898 x 2000, and the rest stays blank on the right because drawing
        // starts at the top left corner.
        const QSize size = picture->size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
    });
}

void Tstats::closebtnClick()
{
    reject();
}

} // namespace korvel
