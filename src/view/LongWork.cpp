#include "view/LongWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace korvel {

namespace {

constexpr int DefaultDelayMs = 500;
int delay = DefaultDelayMs;
bool running = false;

} // namespace

int LongWork::delayMs()
{
    return delay;
}

void LongWork::setDelayForTesting(int milliseconds)
{
    delay = milliseconds < 0 ? DefaultDelayMs : milliseconds;
}

bool LongWork::busy()
{
    return running;
}

void LongWork::run(QWidget* parent, const QString& caption, const QString& label,
                   const std::function<void()>& work)
{
    if (running) {
        // Work started from within other work's wait runs in line.
        work();
        return;
    }
    running = true;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    std::unique_ptr<QProgressDialog> progress;
    const auto showProgress = [&] {
        if (done || progress)
            return;
        progress = std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent);
        progress->setObjectName(QStringLiteral("longWorkProgress"));
        progress->setWindowTitle(caption);
        progress->setCancelButton(nullptr);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        progress->setValue(0);
        progress->show();
    };
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, showProgress);
    if (delay <= 0)
        showProgress();
    else
        later.start(delay);
    // Paint events and timers go on; the user's input waits for the end.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    later.stop();
    progress.reset();
    running = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korvel
