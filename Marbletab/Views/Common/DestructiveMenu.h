#pragma once

#include <QMenu>

// A menu that draws its destructive actions (deleting, clearing, quitting) in the theme's danger
// colour while they are enabled; a disabled one looks like any other disabled action.
class DestructiveMenu : public QMenu {
    Q_OBJECT
public:
    explicit DestructiveMenu(QWidget* parent = nullptr);

    static void markDestructive(QAction* action);
    static bool isDestructive(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
