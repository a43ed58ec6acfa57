// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "store/CatalogueSchema.h"
#include "store/engine/StoreError.h"
#include "store/import/CatalogueImport.h"
#include "ui/ChromeDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace korvel {

struct AppState;
class PanelButton;

// «Импорт дисков»: how a chosen file becomes discs, shown before anything is
// stored. The character set and the title row as guessed, and changeable; for
// each catalogue column the source column it comes from; the first rows as
// the discs they become (a row that cannot be stored says why); and what to
// do with a disc whose title the catalogue already has. «Импорт» accepts,
// «Назад» (or Escape) leaves everything as it was.
class Timport : public ChromeDialog
{
    Q_OBJECT

public:
    static constexpr int PreviewRows = 20;

    // catalogue: the discs as they stand, for the rows the preview refuses.
    Timport(AppState& state, QWidget* parent, const QString& path,
            const import::CatalogueDiscs& catalogue);
    ~Timport() override;

    // Opens the file as guessed; throws StoreError when it cannot be read.
    void load();

    import::SourceOptions sourceOptions() const;
    import::ImportSettings settings() const;

    void importbtnClick();
    void closebtnClick();

    QLabel* fileLabel;
    QComboBox* charset;
    QCheckBox* titled;
    std::array<QComboBox*, schema::TableColumnCount> fields{};
    QTableWidget* preview;
    QRadioButton *skip, *update, *updateNewer;
    PanelButton *importbtn, *closebtn;

private:
    void reread();  // the file again with the options shown, a new guess of the mapping
    void refresh(); // the preview rows with the mapping shown
    void showError(const StoreError& error);

    AppState& state_;
    QString path_;
    const import::CatalogueDiscs& catalogue_;
    QStringList columns_;
    bool filling_ = false;
};

} // namespace korvel
