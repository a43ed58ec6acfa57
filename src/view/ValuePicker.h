// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "ui/ChromeDialog.h"
#include "view/ViewSelection.h"

class QComboBox;
class QLabel;

namespace korvel {

class Connection;
class MainWindowAccess;
class PanelButton;
class Query;
struct AppState;

// What tells the six pickers apart.
struct PickerConfig
{
    QString windowCaption;
    QSize clientSize;
    QString label;
    QString column; // the column listed, also the field read
    FilterItem item;
    QString emptyMessage;
    QString messageTitle;
};

const PickerConfig& pickerConfig(FilterItem item); // only the six value filters

// One picker window: lists the distinct values of its column at every showing,
// and on OK hands the chosen value as typed to apply, which sets the
// filter and re-runs the view. "Назад" closes without change.
class ValuePicker : public ChromeDialog
{
    Q_OBJECT
public:
    // apply(item, value) applies the filter; a StoreError from it is shown
    // and the picker stays open.
    using Apply = std::function<void(FilterItem, const QString&)>;

    ValuePicker(const PickerConfig& config, AppState& state, Connection& connection, Apply apply,
                QWidget* parent = nullptr);
    ~ValuePicker() override;

    const PickerConfig& config() const { return config_; }

    void fillList(); // FormActivate
    void okbtnClick();
    void closebtnClick();

    QComboBox* name = nullptr;
    PanelButton* okbtn = nullptr;
    PanelButton* closebtn = nullptr;
    QLabel* Label1 = nullptr;

protected:
    // A picker of the "Отбор" menu: the table's row for item, the main window's
    // connection, and OK applies the filter through the main window.
    ValuePicker(FilterItem item, AppState& state, MainWindowAccess& main);

    void showEvent(QShowEvent* event) override;

private:
    const PickerConfig& config_;
    AppState& state_;
    std::unique_ptr<Query> Q1;
    Apply apply_;
};

// The six pickers of the "Отбор" menu: one ValuePicker each, told apart only by
// the picker table's row for its filter item. Created once at start-up (see
// shell/Windows.h) and reused for the whole run.
template <FilterItem Item> class FilterPicker final : public ValuePicker
{
public:
    FilterPicker(AppState& state, MainWindowAccess& main) : ValuePicker(Item, state, main) {}
};

using Tsel_own = FilterPicker<FilterItem::ChooseOwner>;       // an owner
using Tsel_user = FilterPicker<FilterItem::ChooseUser>;       // a holder
using Tsel_typ = FilterPicker<FilterItem::ChooseType>;        // a disc type
using Tsel_gen = FilterPicker<FilterItem::ChooseGenre>;       // a genre
using Tsel_dat = FilterPicker<FilterItem::ChooseRecordDate>;  // a record date
using Tsel_dat2 = FilterPicker<FilterItem::ChooseReturnDate>; // a return date

} // namespace korvel
