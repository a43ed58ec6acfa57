// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

namespace korvel {

// One panel of the status bar: a sunken label that never draws past its edge.
// A text wider than the panel is cut with «…» and offered whole as the tooltip.
class StatusPanel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent);

    void setText(const QString& text);
    // What the panel draws: the text, or its start and «…» when it is too wide.
    QString shownText() const;
    // The width the whole text needs, frame included.
    int wholeWidth() const;

signals:
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTip();
};

// The three panels of the main window's status bar in one row that never
// overlaps: panel 0 (notes and hints) and panel 1 (the filter's caption) take
// the widths the resize rule gives them, panel 2 (the disc count) the rest.
// Where the row is too short, panel 2 still gets its whole text, then panel 1,
// and panel 0 gives way. The panels are the bar's own children, placed here
// whenever the bar, a font or a text changes.
class StatusPanels : public QObject
{
    Q_OBJECT
public:
    explicit StatusPanels(QWidget* bar);

    StatusPanel* panel(int index) const { return panels_[index]; }
    void setDesignWidths(int first, int second);
    // The bar's height while its font fits.
    void setDesignHeight(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void fitHeight();

    QWidget* bar_;
    std::array<StatusPanel*, 3> panels_{};
    int first_ = 0;
    int second_ = 0;
    int designHeight_ = 0;
};

} // namespace korvel
