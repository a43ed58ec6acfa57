// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Timport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include "store/Clock.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/PanelButton.h"

namespace korvel {

using import::DuplicateChoice;
using schema::Field;

namespace {

// Turns a chosen file into a preview of discs and lets the user adjust how it is read before
// accepting. load() takes the guessed character set, title row and column mapping into the
// widgets; from then on the widgets hold the choices, and sourceOptions() and settings() read them
// back. A change of character set or title row goes through reread(), which rebuilds the mapping
// boxes, while a change of mapping goes straight to refresh(), which fills the preview. filling_
// keeps changes made by the code from starting these steps. Nothing is stored here.
const QString Caption = QStringLiteral("Импорт дисков");
const QString NoColumn = QStringLiteral("(нет)");

} // namespace

// Builds the widgets without opening the file, so load() has to follow before settings() gives a
// usable mapping. catalogue_ and state_ are references used by later calls, so both objects must
// outlive the dialog.
Timport::Timport(AppState& state, QWidget* parent, const QString& path,
                 const import::CatalogueDiscs& catalogue)
    : ChromeDialog(Caption, QSize(720, 520), parent), state_(state), path_(path),
      catalogue_(catalogue)
{
    setObjectName(QStringLiteral("Timport"));
    addDragSurface(addTitle(Caption, 8));

    fileLabel = new QLabel(QStringLiteral("Файл: ") + QFileInfo(path).fileName(), this);
    fileLabel->setObjectName(QStringLiteral("fileLabel"));
    fileLabel->setGeometry(8, 30, 704, 17);

    auto* charsetLabel = new QLabel(QStringLiteral("&Кодировка:"), this);
    charsetLabel->setGeometry(8, 54, 70, 21);
    charset = new QComboBox(this);
    charset->setObjectName(QStringLiteral("charset"));
    charset->setGeometry(80, 54, 230, 21);
    // The enum value travels as item data, so load() and sourceOptions() find a character set by
    // value and do not depend on the order of the list.
    for (const import::SourceCharset c : import::sourceCharsets())
        charset->addItem(import::charsetTitle(c), int(c));
    charsetLabel->setBuddy(charset);
    charset->setAccessibleName(QStringLiteral("Кодировка"));
    titled = new QCheckBox(QStringLiteral("&Первая строка - названия столбцов"), this);
    titled->setObjectName(QStringLiteral("titled"));
    titled->setGeometry(330, 54, 382, 21);

    auto* mapping = new QGroupBox(QStringLiteral("Откуда брать поля диска"), this);
    mapping->setObjectName(QStringLiteral("mapping"));
    mapping->setGeometry(8, 82, 704, 112);
    auto* grid = new QGridLayout(mapping);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setVerticalSpacing(3);
    for (int f = 0; f < schema::TableColumnCount; ++f) {
        const QString title = import::fieldTitle(Field(f));
        auto* label = new QLabel(title + QLatin1Char(':'), mapping);
        auto* box = new QComboBox(mapping);
        box->setObjectName(QStringLiteral("field") + schema::fieldName(Field(f)));
        box->setAccessibleName(title);
        // The width follows the minimum length of 14 characters instead of the items, so long
        // column titles in a file cannot stretch the grid.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
        label->setBuddy(box);
        fields[size_t(f)] = box;
        // Fields run down four rows, then start a new pair of label and box columns: field 5 gets
        // row 1, its label in column 2 and its box in column 3.
        const int row = f % 4;
        const int column = (f / 4) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        grid->setColumnStretch(column + 1, 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    }

    preview = new QTableWidget(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setAccessibleName(QStringLiteral("Первые строки файла как диски"));
    preview->setGeometry(8, 200, 704, 210);
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the next control instead of walking through its cells.
    preview->setTabKeyNavigation(false);
    preview->verticalHeader()->hide();
    preview->verticalHeader()->setDefaultSectionSize(preview->fontMetrics().height() + 6);
    preview->setWordWrap(false);
    // Why a row will not be stored comes right after its number, where it is seen.
    QStringList headers{QStringLiteral("Строка"), QStringLiteral("Причина отказа")};
    for (int f = 0; f < schema::TableColumnCount; ++f)
        headers << import::fieldTitle(Field(f));
    preview->setColumnCount(int(headers.size()));
    preview->setHorizontalHeaderLabels(headers);

    auto* duplicates =
        new QGroupBox(QStringLiteral("Диски, названия которых уже есть в каталоге"), this);
    duplicates->setObjectName(QStringLiteral("duplicates"));
    duplicates->setGeometry(8, 416, 704, 66);
    auto* choices = new QGridLayout(duplicates);
    choices->setContentsMargins(8, 2, 8, 4);
    choices->setVerticalSpacing(0);
    skip = new QRadioButton(QStringLiteral("&Пропустить"), duplicates);
    skip->setObjectName(QStringLiteral("skip"));
    update = new QRadioButton(QStringLiteral("&Обновить"), duplicates);
    update->setObjectName(QStringLiteral("update"));
    updateNewer = new QRadioButton(
        QStringLiteral("Обновить, если диск в файле &изменён позже (слияние двух копий каталога)"),
        duplicates);
    updateNewer->setObjectName(QStringLiteral("updateNewer"));
    // Radio buttons under one parent exclude each other, so one choice is checked from the start,
    // and it is the one that leaves existing discs alone.
    skip->setChecked(true);
    choices->addWidget(skip, 0, 0);
    choices->addWidget(update, 0, 1);
    choices->addWidget(updateNewer, 1, 0, 1, 2);

    importbtn = addPanel(QStringLiteral("importbtn"), QStringLiteral("Импорт"), {556, 490});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {640, 490});
    connect(importbtn, &PanelButton::clicked, this, &Timport::importbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Timport::closebtnClick);
    setDefaultPanel(importbtn);
    setCancelPanel(closebtn);

    // Connected after the list was filled, since adding the first item already changes the current
    // index and would reread the file during construction.
    connect(charset, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            reread();
    });
    connect(titled, &QCheckBox::toggled, this, [this] {
        if (!filling_)
            reread();
    });
    setTabOrder(charset, titled);
}

Timport::~Timport() = default;

void Timport::showError(const StoreError& error)
{
    state_.prompter->showError(error);
}

import::SourceOptions Timport::sourceOptions() const {import::SourceOptions options;
options.charset = import::SourceCharset(charset->currentData().toInt());
// The box is disabled for sources that are not text; firstRowTitles then keeps the default of
// SourceOptions.
if (titled->isEnabled())
    options.firstRowTitles = titled->isChecked();
return options;
} // namespace korvel

import::ImportSettings Timport::settings() const {import::ImportSettings s;
// Entry 0 of each box is NoColumn, so the source column is the index less one: entry 3 means
// column 2, and entry 0 gives -1 for no column.
for (int f = 0; f < schema::TableColumnCount; ++f)
    s.mapping.columns[size_t(f)] = fields[size_t(f)]->currentIndex() - 1;
s.duplicates = update->isChecked()        ? DuplicateChoice::Update
               : updateNewer->isChecked() ? DuplicateChoice::UpdateNewer
                                          : DuplicateChoice::Skip;
s.owner = state_.settings().readText(settings::Owner, settings::OwnerInViewStatement);
s.today = state_.clock->today();
return s;
}

// Opening comes first and its StoreError is left to the caller; at that point no widget has been
// changed. The options found by the source are shown before the mapping is guessed from its
// columns.
void Timport::load()
{
    const auto source = import::openImportSource(path_);
    filling_ = true;
    charset->setCurrentIndex(charset->findData(int(source->charset())));
    titled->setEnabled(source->kind() == import::ImportSource::Kind::Text);
    titled->setChecked(source->firstRowTitles());
    filling_ = false;
    columns_ = source->columns();
    const import::ImportMapping guess = import::guessMapping(columns_, source->firstRowTitles());
    // Clearing and filling the boxes changes their index many times; without the flag each change
    // would open the file again with a half-filled mapping. One refresh() follows at the end.
    filling_ = true;
    for (int f = 0; f < schema::TableColumnCount; ++f) {
        QComboBox* box = fields[size_t(f)];
        box->clear();
        box->addItem(NoColumn);
        box->addItems(columns_);
        box->setCurrentIndex(guess.columns[size_t(f)] + 1);
    }
    filling_ = false;
    refresh();
}

// Everything that reads the source runs before the first box is touched, so when the file cannot
// be opened with the new options the mapping boxes and columns_ stay as they were.
void Timport::reread()
{
    try {
        const auto source = import::openImportSource(path_, sourceOptions());
        const QStringList columns = source->columns();
        const import::ImportMapping guess = import::guessMapping(columns, source->firstRowTitles());
        filling_ = true;
        for (int f = 0; f < schema::TableColumnCount; ++f) {
            QComboBox* box = fields[size_t(f)];
            // Read before clear(), which drops the current index to -1.
            const int chosen = box->currentIndex();
            box->clear();
            box->addItem(NoColumn);
            box->addItems(columns);
            // The same columns keep the user's choices; other ones are guessed again.
            box->setCurrentIndex(columns == columns_ ? chosen : guess.columns[size_t(f)] + 1);
        }
        filling_ = false;
        // Replaced after the loop, because the loop compares the new columns with the old ones to
        // decide whether the chosen indexes still mean the same thing.
        columns_ = columns;
        refresh();
    } catch (const StoreError& error) {
        filling_ = false;
        showError(error);
    }
}

// Opens the source anew on each call, with the options and mapping now in the widgets, and asks
// for at most PreviewRows discs. A StoreError goes into the table's tooltip instead of a message,
// as this runs on every change of a mapping box.
void Timport::refresh()
{
    if (filling_)
        return;
    std::vector<import::PreviewDisc> discs;
    try {
        const auto source = import::openImportSource(path_, sourceOptions());
        discs = import::previewDiscs(catalogue_, *source, settings(), PreviewRows);
    } catch (const StoreError& error) {
        // The rows up to the damage are shown; the import itself says where it is.
        preview->setRowCount(0);
        preview->setToolTip(error.text());
        return;
    }
    preview->setToolTip(QString());
    preview->setRowCount(int(discs.size()));
    for (int r = 0; r < int(discs.size()); ++r) {
        const import::PreviewDisc& disc = discs[size_t(r)];
        // Row number, refusal, then the field values: the same order as the headers set in the
        // constructor, so the two must change together.
        QStringList cells{QString::number(disc.number), disc.refusal};
        cells << disc.cells;
        for (int c = 0; c < int(cells.size()); ++c) {
            QString text = cells[c];
            // The pair is replaced first so that a Windows line end becomes one space; replacing
            // the line feed first would leave the carriage return in the text.
            text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
            auto* item = new QTableWidgetItem(text);
            item->setToolTip(text); // a narrow column cuts what the tip shows whole
            if (!disc.refusal.isEmpty())
                item->setForeground(QColor(Qt::darkRed));
            preview->setItem(r, c, item);
        }
    }
    preview->resizeColumnsToContents();
    // Caps a column at 200 pixels after fitting it: 340 becomes 200, 90 stays 90.
    for (int c = 0; c < preview->columnCount(); ++c)
        preview->setColumnWidth(c, qMin(preview->columnWidth(c), 200));
}

void Timport::importbtnClick()
{
    // Covers both NoColumn at index 0 and a box without a current entry at -1. The title is the
    // one field that must have a source column here.
    if (fields[size_t(Field::Nam)]->currentIndex() <= 0) {
        state_.prompter->message(Caption,
                                 QStringLiteral("Выберите столбец, из которого брать название "
                                                "диска."),
                                 MessageIcon::Warning, MessageButtons::Ok);
        fields[size_t(Field::Nam)]->setFocus();
        return;
    }
    accept();
}

void Timport::closebtnClick()
{
    reject();
}

} // namespace korvel
