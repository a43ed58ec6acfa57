// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/OverdueNotifier.h"

#include "shell/Tmain.h"
#include "store/Clock.h"
#include "store/SettingsKeys.h"
#include "store/engine/StoreError.h"
#include "ui/DesktopNotifier.h"

namespace korvel {

namespace {
// A day turns within an hour of midnight; a look costs one read of the table.
constexpr int LookEvery = 60 * 60 * 1000;
} // namespace

OverdueNotifier::OverdueNotifier(Tmain& main) : QObject(&main), main_(main)
{
    timer_.setInterval(LookEvery);
    connect(&timer_, &QTimer::timeout, this, &OverdueNotifier::check);
}

void OverdueNotifier::check()
{
    AppState& st = main_.state();
    if (!st.notifier || !st.loaded())
        return;
    if (!timer_.isActive())
        timer_.start();
    try {
        if (!st.settings().read(settings::NotifyOverdue))
            return;
        const QDate today = st.clock->today();
        const auto fresh =
            watch_.untold(loans::overdueLoans(main_.connection(), st.BaseFile, today), today);
        if (fresh.empty())
            return;
        const loans::Notice notice = loans::noticeOf(fresh);
        st.notifier->notify(notice.summary, notice.body, QStringLiteral("Просроченные диски"),
                            [this] { showOverdue(); });
    } catch (const StoreError&) {
        // A catalogue that cannot be read now says so when the user opens it;
        // a reminder in the background does not interrupt with a message box.
    }
}

void OverdueNotifier::showOverdue()
{
    if (!main_.state().loaded())
        return;
    main_.showNormal();
    main_.raise();
    main_.activateWindow();
    main_.filterClick(FilterItem::Overdue);
}

} // namespace korvel
