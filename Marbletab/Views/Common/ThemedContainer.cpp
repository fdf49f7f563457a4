#include "Marbletab/Views/Common/ThemedContainer.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/ThemeManager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

ThemedContainer::ThemedContainer(ThemeManager& manager, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content_)
        layout->addWidget(content_);
    connect(&manager_, &ThemeManager::themeChanged, this, &ThemedContainer::refresh);
    refresh();
}

QEvent::Type ThemedContainer::themeChangeEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const ThemedContainer* ThemedContainer::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* container = qobject_cast<const ThemedContainer*>(w))
            return container;
        // A window holds its content in a container (the overlay, settings, the library
        // windows); the sheets it opens are its own children, beside that container.
        if (w->isWindow()) {
            if (const auto* held = w->findChild<ThemedContainer*>(QString(), Qt::FindDirectChildrenOnly))
                return held;
        }
    }
    return nullptr;
}

const Theme& ThemedContainer::theme(const QWidget* widget)
{
    const ThemedContainer* container = of(widget);
    return container ? container->theme_ : Theme::system();
}

void ThemedContainer::paintSurface(QWidget* widget)
{
    QPainter(widget).fillRect(widget->rect(), theme(widget).solidSurface.resolved());
}

void ThemedContainer::refresh()
{
    theme_ = manager_.selected();
    // The tint: Qt 6.4 has no accent role, so the accent becomes the highlight and link colour,
    // with text that reads on it and links that read on the surface.
    QPalette tinted;
    const QColor accent = theme_.accent.resolved();
    const QColor fill = contrast::textFill(accent);
    tinted.setColor(QPalette::Highlight, fill);
    tinted.setColor(QPalette::HighlightedText, contrast::readableInk(fill));
    tinted.setColor(QPalette::Link, contrast::atLeast(accent, theme_.solidSurface.resolved(), contrast::text));
    setPalette(tinted);
    update();
    QList<QWidget*> children = findChildren<QWidget*>();
    // The sheets of the window that holds this container, and what they hold.
    if (QWidget* holder = window(); holder != this) {
        for (QWidget* widget : holder->findChildren<QWidget*>()) {
            if (widget->window() != holder && of(widget) == this)
                children.append(widget);
        }
    }
    const QList<QPointer<QWidget>> guarded(children.begin(), children.end());
    for (const QPointer<QWidget>& child : guarded) {
        if (!child)
            continue; // removed by a view that rebuilt itself
        QEvent changed(themeChangeEvent());
        QCoreApplication::sendEvent(child, &changed);
        child->update();
    }
}
