#include "Marbletab/Views/Common/ThemedContainer.h"

#include "Marbletab/Themes/ThemeManager.h"

#include <QCoreApplication>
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

const Theme& ThemedContainer::theme(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* container = qobject_cast<const ThemedContainer*>(w))
            return container->theme_;
    }
    return Theme::system();
}

void ThemedContainer::refresh()
{
    theme_ = manager_.selected();
    // The tint: Qt 6.4 has no accent role, so the accent becomes the highlight and link colour.
    QPalette tinted;
    const QColor accent = theme_.accent.resolved();
    tinted.setColor(QPalette::Highlight, accent);
    tinted.setColor(QPalette::Link, accent);
    setPalette(tinted);
    update();
    const QList<QWidget*> children = findChildren<QWidget*>();
    const QList<QPointer<QWidget>> guarded(children.begin(), children.end());
    for (const QPointer<QWidget>& child : guarded) {
        if (!child)
            continue; // removed by a view that rebuilt itself
        QEvent changed(themeChangeEvent());
        QCoreApplication::sendEvent(child, &changed);
        child->update();
    }
}
