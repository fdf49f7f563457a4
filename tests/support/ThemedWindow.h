#pragma once

// A window as the app builds its windows and the overlay: a top-level widget holding its content
// in a ThemedContainer. A sheet opened from it is the window's own child, beside the container,
// as the overlay's, the settings' and the library windows' sheets are.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QVBoxLayout>
#include <QWidget>

class ThemedWindow : public QWidget {
public:
    explicit ThemedWindow(QWidget* content = new QWidget)
        : container_(new ThemedContainer(ThemeManager::shared(), content))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(container_);
    }

    ThemedContainer& container() const { return *container_; }

private:
    ThemedContainer* container_;
};
