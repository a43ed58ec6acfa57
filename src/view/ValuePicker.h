#pragma once

#include <functional>
#include <memory>

#include "ui/ChromeDialog.h"
#include "view/ViewSelection.h"

class QComboBox;
class QLabel;

namespace korvel {

class Connection;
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
    bool quoted; // text values are kept quoted, dates as picked
    QString emptyMessage;
    QString messageTitle;
};

const PickerConfig& pickerConfig(FilterItem item); // only the six value filters

// One picker window: lists the distinct values of its column at every showing,
// and on OK hands the chosen value (quoted or as typed) to apply, which sets the
// filter and re-runs the view. "Назад" closes without change.
class ValuePicker : public ChromeDialog
{
    Q_OBJECT
public:
    // apply(item, storedValue) applies the filter; a StoreError from it is shown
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
    void showEvent(QShowEvent* event) override;

private:
    const PickerConfig& config_;
    AppState& state_;
    std::unique_ptr<Query> Q1;
    Apply apply_;
};

} // namespace korvel
