// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Thistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "records/DiscForm.h"
#include "records/LoanTableModel.h"
#include "store/CatalogueExport.h"
#include "store/Clock.h"
#include "store/FileToWrite.h"
#include "store/LoanHistory.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {
// Shows the catalogue's loans in a sortable table, narrowed by the filter controls, and exports
// the shown rows as CSV. showLoansOf reads the history once, resets the controls and hands the
// loans to the model. From then on filterChange builds a new filter from the controls, without
// reading the store again, and renews the totals line. filling_ holds filterChange back while
// showLoansOf sets the controls; title_ and hasTitle_ keep the disc the window was opened for.
const QString Caption = QStringLiteral("История выдачи");
const QString Everyone = QStringLiteral("Все");
// As large as the design drew it, smaller on a screen that has less room.
QSize fittedClient(QWidget& near)
{
    const QSize design(780, 470);
    const QScreen* screen = near.screen();
    if (!screen)
        return design;
    // boundedTo takes the smaller value in each direction. An available area of 1366 by 728 leaves
    // the design size alone, while 800 by 480 gives 768 by 416.
    return design.boundedTo(screen->availableGeometry().size() - QSize(32, 64));
}
} // namespace

Thistory::Thistory(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, fittedClient(main.widget()), &main.widget()), state_(state),
      main_(main), model_(new LoanTableModel(this))
{
    setObjectName(QStringLiteral("Thistory"));
    const int clientWidth = size().width();
    const int clientHeight = size().height();
    addDragSurface(addTitle(Caption, 8));

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    // Leaves 30 above for the title and 40 below for the buttons. At a height of 470 the content
    // is 400 tall and ends at 430, and the buttons start at 438.
    content->setGeometry(8, 30, clientWidth - 16, clientHeight - 30 - 40);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);

    auto* firstRow = new QHBoxLayout;
    onlyDisc = new QCheckBox(content);
    onlyDisc->setObjectName(QStringLiteral("onlyDisc"));
    firstRow->addWidget(onlyDisc);
    firstRow->addStretch();
    auto* whoLabel = new QLabel(QStringLiteral("Кому:"), content);
    firstRow->addWidget(whoLabel);
    who = new QComboBox(content);
    who->setObjectName(QStringLiteral("who"));
    who->setMinimumContentsLength(16);
    who->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    whoLabel->setBuddy(who);
    firstRow->addWidget(who);
    column->addLayout(firstRow);

    auto* secondRow = new QHBoxLayout;
    period = new QCheckBox(QStringLiteral("Отданы с"), content);
    period->setObjectName(QStringLiteral("period"));
    secondRow->addWidget(period);
    from = makeDatePicker(content);
    from->setObjectName(QStringLiteral("from"));
    secondRow->addWidget(from);
    secondRow->addWidget(new QLabel(QStringLiteral("по"), content));
    to = makeDatePicker(content);
    to->setObjectName(QStringLiteral("to"));
    secondRow->addWidget(to);
    secondRow->addSpacing(16);
    notBack = new QCheckBox(QStringLiteral("Не возвращены"), content);
    notBack->setObjectName(QStringLiteral("notBack"));
    secondRow->addWidget(notBack);
    lateBack = new QCheckBox(QStringLiteral("Возвращены с опозданием"), content);
    lateBack->setObjectName(QStringLiteral("lateBack"));
    secondRow->addWidget(lateBack);
    secondRow->addStretch();
    column->addLayout(secondRow);

    list = new QTableView(content);
    list->setObjectName(QStringLiteral("list"));
    list->setAccessibleName(Caption);
    list->setModel(model_);
    list->setSortingEnabled(true);
    list->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 marks no column as sorted, so the loans appear in the order they were read until
    // a title is clicked.
    list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(list, 1);

    totals = new QLabel(content);
    totals->setObjectName(QStringLiteral("totals"));
    column->addWidget(totals);

    // Placed from the right edge: at a width of 780 the close button starts at 699 and this one at
    // 601, which leaves a gap of 8 between them.
    exportbtn = addPanel(QStringLiteral("exportbtn"), QStringLiteral("Экспорт..."),
                         {clientWidth - 8 - 73 - 8 - 90, clientHeight - 32}, QSize(90, 23));
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"),
                        {clientWidth - 8 - 73, clientHeight - 32});
    closebtn->setFocusPolicy(Qt::StrongFocus);
    setCancelPanel(closebtn);
    addResetSurface(content);
    connect(exportbtn, &PanelButton::clicked, this, &Thistory::exportbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Thistory::closebtnClick);

    for (QCheckBox* box : {onlyDisc, period, notBack, lateBack})
        connect(box, &QCheckBox::toggled, this, &Thistory::filterChange);
    connect(who, &QComboBox::currentIndexChanged, this, &Thistory::filterChange);
    connect(from, &QDateEdit::dateChanged, this, &Thistory::filterChange);
    connect(to, &QDateEdit::dateChanged, this, &Thistory::filterChange);
}

Thistory::~Thistory() = default;

bool Thistory::showLoansOf(const std::optional<QString>& title)
{
    std::vector<loans::Loan> loans;
    QSet<QString> titles;
    // Both reads finish before a control or the model is touched, so an error leaves the window's
    // contents as they were and the caller gets false.
    try {
        loans = loans::readLoans(main_.connection(), state_.BaseFile);
        titles = loans::catalogueTitles(main_.connection(), state_.BaseFile);
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
        return false;
    }
    const QDate today = state_.clock->today();
    // The setters below emit signals that lead to filterChange, which would then filter the old
    // loans by half-set controls. The flag blocks those calls, and the single direct call
    // afterwards also covers the case where no control changed.
    filling_ = true;
    title_ = title.value_or(QString());
    // title_ is "" both for no title and for an empty one; this flag tells the two apart.
    hasTitle_ = title.has_value();
    onlyDisc->setVisible(title.has_value());
    onlyDisc->setText(QStringLiteral("Только диск «%1»").arg(title_));
    onlyDisc->setChecked(title.has_value());
    who->clear();
    who->addItem(Everyone);
    who->addItems(loans::holdersOf(loans));
    QDate first = today;
    for (const loans::Loan& loan : loans) {
        // Finds the earliest valid day a loan went out, or today if none is earlier. An invalid
        // QDate compares as less than a valid one, so without the isValid test one loan with no
        // date would become the start of the period.
        if (loan.out.isValid() && loan.out < first)
            first = loan.out;
    }
    period->setChecked(false);
    from->setDate(first);
    to->setDate(today);
    notBack->setChecked(false);
    lateBack->setChecked(false);
    // The vector is moved away here, so the holder list and the earliest date have to be worked
    // out before this line.
    model_->setLoans(std::move(loans), std::move(titles), today);
    filling_ = false;
    filterChange();
    // The dates and the days as wide as they need; the three names share what
    // is left, so that every column shows without scrolling sideways.
    list->horizontalHeader()->setStretchLastSection(false);
    // The last column must not be stretched while it is measured, or the spare width it fills
    // would count as needed by the dates.
    list->resizeColumnsToContents();
    int datesWidth = 0;
    for (int column = 3; column < model_->columnCount(); ++column)
        datesWidth += list->columnWidth(column);
    // The list spans the window's content, less its row numbers and scroll bar
    // (measured so before the window is first shown).
    const int namesWidth = list->parentWidget()->width() -
                           list->verticalHeader()->sizeHint().width() -
                           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                           2 * list->frameWidth() - datesWidth;
    // A name column keeps its content width up to a third of what is left, and that limit never
    // drops below 60. With 300 left, a column of 70 stays at 70 and one of 160 is cut to 100; with
    // 90 left the limit is 60, not 30.
    for (int column = 0; column < 3; ++column)
        list->setColumnWidth(column, qMin(list->columnWidth(column), qMax(namesWidth / 3, 60)));
    list->horizontalHeader()->setStretchLastSection(true);
    return true;
}

void Thistory::filterChange()
{
    if (filling_)
        return;
    from->setEnabled(period->isChecked());
    to->setEnabled(period->isChecked());
    loans::LoanFilter filter;
    if (hasTitle_ && onlyDisc->isChecked())
        filter.title = title_;
    // Entry 0 stands for everyone. Testing the index and not the text lets a holder whose name
    // equals that word still be chosen.
    if (who->currentIndex() > 0)
        filter.holder = who->currentText();
    // With the box off, the filter's dates are left unset, so the values still visible in the
    // disabled fields have no effect.
    if (period->isChecked()) {
        filter.from = from->date();
        filter.to = to->date();
    }
    filter.notReturned = notBack->isChecked();
    filter.returnedLate = lateBack->isChecked();
    // The filter goes in before the totals are asked for, so the line describes the new choice.
    model_->setFilter(filter);
    totals->setText(loans::totalsLine(model_->loans(), model_->totals()));
}

void Thistory::exportbtnClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Экспорт истории выдачи");
    request.filterText = QStringLiteral("Таблица CSV ( *.csv )");
    request.pattern = QStringLiteral("*.csv");
    request.defaultSuffix = QStringLiteral("csv");
    // completeBaseName drops only the last suffix: a base file "discs.old.db" suggests
    // "discs.old_loans.csv".
    request.directory = state_.BaseDir + QFileInfo(state_.BaseFile).completeBaseName() +
                        QStringLiteral("_loans.csv");
    const QString chosen = askFileToWrite(*state_.prompter, Caption, request);
    if (chosen.isEmpty())
        return;
    TextTable table;
    table.titles = loans::loanColumnTitles();
    // Takes the rows from the model and not from the store, so the file follows the current filter
    // and column order.
    table.rows = model_->shownRows();
    try {
        catalogue_export::writeFile(chosen, catalogue_export::csv(table));
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
        // Leaves early so that the success message below is not shown for a file that could not be
        // written.
        return;
    }
    main_.showResult(QStringLiteral("История выдачи сохранена в файл ") +
                     QDir::toNativeSeparators(chosen));
}

void Thistory::closebtnClick()
{
    reject();
}

} // namespace korvel
