// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/LongWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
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
    std::promise<void> finished;
    std::future<void> ended = finished.get_future();
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        finished.set_value();
    });
    // Quick work is waited for as if it ran here: nothing else runs meanwhile.
    if (delay > 0 &&
        ended.wait_for(std::chrono::milliseconds(delay)) == std::future_status::ready) {
        worker.join();
        running = false;
        if (failure)
            std::rethrow_exception(failure);
        return;
    }

    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("longWorkProgress"));
    progress.setWindowTitle(caption);
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    progress.show();
    // Paint events and timers go on; the user's input waits for the end.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    progress.hide();
    running = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korvel
