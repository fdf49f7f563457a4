#pragma once

#include <QScrollArea>

// The part of a window that scrolls when the screen is too short for it: it asks for all of its
// content's height, and takes what its window can have within the screen
// (platform::ScreenFit::followContent), while the window's other parts, its buttons above all,
// keep their place. It never scrolls sideways: the content takes its width, and once it scrolls
// the area asks for the scroll bar's width besides. It shows the window's own background.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Whether the content is taller than the area shows.
    bool scrolls() const { return scrolls_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content's whole height at a width of the area.
    int contentHeight(int areaWidth) const;
    int gutter() const;

    bool scrolls_ = false;
};
