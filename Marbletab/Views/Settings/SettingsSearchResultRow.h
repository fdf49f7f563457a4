#pragma once

#include "Marbletab/Views/Settings/SettingsIndexEntry.h"

#include <QWidget>

class QLabel;

// One search hit in the sidebar: the tab's symbol, the control's title with the query marked, and
// the tab's name below it.
class SettingsSearchResultRow : public QWidget {
    Q_OBJECT
public:
    SettingsSearchResultRow(SettingsIndexEntry entry, QString query, QWidget* parent = nullptr);

    const SettingsIndexEntry& entry() const { return entry_; }
    // The row's height at this width, its title wrapping as it needs.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QLabel* titleLabel() const { return title_; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    SettingsIndexEntry entry_;
    QString query_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* tab_;
};
