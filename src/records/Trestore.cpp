// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Trestore.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include "ui/PanelButton.h"

namespace korvel {

namespace {

// Lists the kept copies of a database and hands back the one the user picks. The constructor fills
// the tree in the order of copies_, and this shared index is how currentChanged() and
// restorebtnClick() get from a tree row to its copy. A sound copy is put into chosen_ before
// accept(), and closing through closebtnClick() empties it.
const QString Caption = QStringLiteral("Восстановление базы данных");

// Picks the Russian plural form. The last two digits 11 to 14 take the general form whatever the
// last digit is: 112 gives "112 дисков", while 21 gives "21 диск", 23 gives "23 диска" and 0 gives
// "0 дисков".
QString discsText(qint64 discs)
{
    const qint64 tens = discs % 100;
    const qint64 ones = discs % 10;
    const char* word = "дисков";
    if (tens < 11 || tens > 14) {
        if (ones == 1)
            word = "диск";
        else if (ones >= 2 && ones <= 4)
            word = "диска";
    }
    return QStringLiteral("%1 %2").arg(discs).arg(QString::fromUtf8(word));
}

} // namespace

Trestore::Trestore(QWidget* parent, std::vector<kept_copies::KeptCopy> kept)
    : ChromeDialog(Caption, QSize(457, 265), parent), copies_(std::move(kept))
{
    setObjectName(QStringLiteral("Trestore"));
    GroupBox1 = new QGroupBox(QStringLiteral("Сохранённые копии базы данных"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 441, 186);
    copies = new QTreeWidget(GroupBox1);
    copies->setObjectName(QStringLiteral("copies"));
    copies->setGeometry(8, 20, 425, 158);
    copies->setRootIsDecorated(false);
    copies->setAllColumnsShowFocus(true);
    copies->setHeaderLabels(
        {QStringLiteral("Дата и время"), QStringLiteral("Причина"), QStringLiteral("Дисков")});
    copies->header()->setStretchLastSection(true);
    copies->setColumnWidth(0, 130);
    copies->setColumnWidth(1, 190);
    // Row i must stay copies_[i]; sorting the tree or skipping a copy here would make the buttons
    // act on the wrong one.
    for (const kept_copies::KeptCopy& copy : copies_) {
        auto* row = new QTreeWidgetItem(copies);
        row->setText(0, copy.time.isValid()
                            ? QLocale().toString(copy.time, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                            : QStringLiteral("—"));
        // The reason is replaced by a dash when an unsound copy has exactly this problem text, so
        // the wording must match the place that sets it.
        row->setText(1, copy.sound || copy.problem != QStringLiteral("нет описания копии")
                            ? kept_copies::reasonText(copy.reason)
                            : QStringLiteral("—"));
        row->setText(2, copy.sound ? discsText(copy.discs) : QStringLiteral("повреждена"));
        if (!copy.sound) {
            // Listed, so the user sees it is there, but not to be chosen.
            row->setFlags(row->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            row->setToolTip(2, copy.problem);
        }
    }
    note = new QLabel(this);
    note->setObjectName(QStringLiteral("note"));
    note->setGeometry(8, 198, 441, 30);
    note->setWordWrap(true);
    note->setText(copies_.empty()
                      ? QStringLiteral("Копий этой базы данных пока нет: они появляются, когда "
                                       "Korvel заменяет её файлы.")
                      : QStringLiteral("Перед восстановлением текущее состояние базы данных тоже "
                                       "будет сохранено как копия."));

    restorebtn = addPanel(QStringLiteral("restorebtn"), QStringLiteral("Восстановить"), {280, 234},
                          QSize(89, 23));
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {376, 234});
    connect(restorebtn, &PanelButton::clicked, this, &Trestore::restorebtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Trestore::closebtnClick);
    connect(copies, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
    // Activating a row, as by a double click, goes straight to the handler and does not depend on
    // the button being enabled.
    connect(copies, &QTreeWidget::itemActivated, this, [this] { restorebtnClick(); });
    setCancelPanel(closebtn);
    setDefaultPanel(restorebtn);

    // Preselects the first sound copy: with a damaged copy in row 0 and a sound one in row 1, row
    // 1 becomes current.
    for (int i = 0; i < copies->topLevelItemCount(); ++i) {
        if (copies_[size_t(i)].sound) {
            copies->setCurrentItem(copies->topLevelItem(i));
            break;
        }
    }
    // Needed when no sound copy was found: no item became current, no signal came, and the button
    // would stay enabled.
    currentChanged();
}

Trestore::~Trestore() = default;

void Trestore::currentChanged()
{
    // Without a current item the row is -1, and the test below stops before indexing copies_.
    const int row = copies->currentItem() ? copies->indexOfTopLevelItem(copies->currentItem()) : -1;
    restorebtn->setEnabled(row >= 0 && copies_[size_t(row)].sound);
}

void Trestore::restorebtnClick()
{
    const int row = copies->currentItem() ? copies->indexOfTopLevelItem(copies->currentItem()) : -1;
    // Checked again because the handler can be reached without the button; a damaged or absent row
    // leaves the dialog open.
    if (row < 0 || !copies_[size_t(row)].sound)
        return;
    // Set before accept(), so chosen() already has its value when the dialog reports its result.
    chosen_ = copies_[size_t(row)];
    accept();
}

void Trestore::closebtnClick()
{
    chosen_.reset();
    reject();
}

} // namespace korvel
