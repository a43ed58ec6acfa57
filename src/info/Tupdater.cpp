// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Tupdater.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "info/HttpFetcher.h"
#include "info/UpdateCheck.h"
#include "store/BuildSettings.h"
#include "store/Prompter.h"
#include "store/UrlOpener.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {
// Runs one update check for a showing of the dialog and puts its outcome in the status line and
// the memo. showEvent marks a check as pending; the window's exposure, or a timer if none is
// reported, leads to startPendingCheck, which queues FormActivate. FormActivate does not return
// until runUpdateCheck has finished, so checking_ guards against a second entry meanwhile.
// hideEvent drops a pending check and aborts a running one.
const QString Caption = QStringLiteral("Поиск обновлений");
constexpr int ClientWidth = 297;
constexpr int StatusWidth = 295;
constexpr int NotExposedFallback = 500; // milliseconds
} // namespace

Tupdater::Tupdater(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, QSize(ClientWidth, 217), &main.widget()), state_(state),
      fetcher_(std::make_unique<NetworkFetcher>()), timeLimit_(UpdateCheckTimeLimit)
{
    setObjectName(QStringLiteral("Tupdater"));
    addDragSurface(addTitle(Caption, 8));

    Label2 = new QLabel(updatetext::Loading, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setGeometry((ClientWidth - StatusWidth) / 2, 28, StatusWidth, 16);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setAccessibleName(QStringLiteral("Сведения об обновлении"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Base is the background of a text field; giving it the window's face colour makes the
    // read-only memo look like part of the dialog.
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, chrome::faceColor());
    Memo1->setPalette(palette);
    Memo1->setGeometry(8, 48, 281, 128);

    loadbtn = addPanel(QStringLiteral("loadbtn"), QStringLiteral("Загрузить"), {64, 186});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"), {160, 186});
    loadbtn->setEnabled(false);
    // A disabled panel keeps the pointer to itself: hovering over it must not
    // reach the window behind it and reset the other panel.
    loadbtn->setAttribute(Qt::WA_NoMousePropagation);
    closebtn->setFocusPolicy(Qt::StrongFocus);
    // A platform that never reports the window as exposed still gets its check.
    notExposedTimer_.setSingleShot(true);
    notExposedTimer_.setInterval(NotExposedFallback);
    connect(&notExposedTimer_, &QTimer::timeout, this, &Tupdater::startPendingCheck);
    connect(loadbtn, &PanelButton::clicked, this, &Tupdater::loadbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Tupdater::closebtnClick);
}

// Defined here because the header only declares HttpFetcher, and the unique_ptr needs the complete
// class to delete it.
Tupdater::~Tupdater() = default;

void Tupdater::setFetcher(std::unique_ptr<HttpFetcher> fetcher)
{
    // Destroys the previous fetcher. Call it only between checks, since a running check holds a
    // reference to the old one.
    fetcher_ = std::move(fetcher);
}

// The check waits until the window is on screen, so that the user sees the
// dialog (painted, saying it is loading) for as long as the downloads take.
void Tupdater::showEvent(QShowEvent* event)
{
    // Never the last result while the next check runs.
    showStatus(updatetext::Loading);
    Memo1->clear();
    loadbtn->setEnabled(false);
    ChromeDialog::showEvent(event);
    // Must be set before the exposure test, because startPendingCheck does nothing without it.
    checkPending_ = true;
    QWindow* window = windowHandle();
    if (window && window->isExposed()) {
        startPendingCheck();
        return;
    }
    // Not exposed yet: whichever comes first, the Expose event or the timer, starts the check.
    // Installing the same filter again at a later showing does not make it run twice, as Qt keeps
    // one entry for each filter object.
    if (window)
        window->installEventFilter(this);
    notExposedTimer_.start();
}

void Tupdater::hideEvent(QHideEvent* event)
{
    // An Expose event or a queued call that still arrives after this finds nothing to start.
    checkPending_ = false;
    notExposedTimer_.stop();
    if (checking_)
        fetcher_->abort();
    ChromeDialog::hideEvent(event);
}

bool Tupdater::eventFilter(QObject* watched, QEvent* event)
{
    // Expose is also sent when a window stops being exposed, hence the isExposed() test. The event
    // is only observed and still goes on to the base class.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        startPendingCheck();
    return ChromeDialog::eventFilter(watched, event);
}

void Tupdater::startPendingCheck()
{
    // A window gets many Expose events while it is shown; the flag lets only the first one
    // through.
    if (!checkPending_)
        return;
    checkPending_ = false;
    notExposedTimer_.stop();
    // After the expose has been painted.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been closed between queueing and running. With this as the context,
        // the call is dropped if the dialog is destroyed.
        if (isVisible())
            FormActivate();
    });
}

void Tupdater::showStatus(const QString& text)
{
    Label2->setText(text);
    Label2->setGeometry((ClientWidth - StatusWidth) / 2, Label2->y(), StatusWidth,
                        Label2->height());
}

void Tupdater::FormActivate()
{
    if (checking_)
        return;
    checking_ = true;
    showStatus(updatetext::Loading);
    Memo1->clear();
    loadbtn->setEnabled(false);
    closebtn->setFocus();

    // The time limit is read here, so a change made during a check counts from the next one.
    // ProgramDir must end in a separator, because the check appends its temporary file names
    // directly to it.
    const UpdateResult result = runUpdateCheck(
        *fetcher_, {build::siteAddress(), state_.ProgramDir, build::supportMail()}, timeLimit_);

    showStatus(result.status);
    Memo1->setPlainText(result.memo.join(QLatin1Char('\n')));
    // Stays off when a newer version was found but its description could not be read: that result
    // carries readError and offers no download.
    loadbtn->setEnabled(result.downloadOffered);
    // Cleared before the error is shown, so that an open message does not make FormActivate turn
    // away a new check. checkFinished comes last, once showError has returned.
    checking_ = false;
    if (!result.readError.isEmpty())
        state_.prompter->showError(result.readError);
    emit checkFinished();
}

void Tupdater::loadbtnClick()
{
    // The method is public and can be called without the panel, so the state is tested here too.
    if (!loadbtn->isEnabled())
        return;
    // Only opens the download page; the dialog itself fetches and installs nothing.
    state_.urls->open(QUrl(build::siteAddress() + QStringLiteral("/download.htm")));
}

void Tupdater::closebtnClick()
{
    // Hiding the dialog brings hideEvent, which ends a check still under way.
    reject();
}

} // namespace korvel
