/*
 * Draws a flat header button whose chevron follows an expanded flag, and reports that flag to
 * assistive technologies. A click changes nothing here by itself: it emits toggleRequested with
 * the opposite state, and the chevron moves once setExpanded() is called with it. The accessible
 * interface keeps no state and reads the flag from the live widget at each query.
 */
#include "Marbletab/Views/Settings/NativeDisclosure.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class Accessible : public QAccessibleWidget {
public:
    explicit Accessible(NativeDisclosure* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<NativeDisclosure*>(widget())->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = static_cast<NativeDisclosure*>(widget())->isExpanded();
        s.collapsed = !s.expanded;
        return s;
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Qt offers factories objects of many classes; returning null lets it go on to the next one.
    if (auto* button = qobject_cast<NativeDisclosure*>(object))
        return new Accessible(button);
    return nullptr;
}

} // namespace

NativeDisclosure::NativeDisclosure(const QString& title, QWidget* parent)
    : QToolButton(parent)
{
    // The static initialiser runs once per process, so the factory is installed a single time
    // however many headers are built.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(Mnemonics::literal(title));
    setAccessibleName(title);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = textStyleFont(TextStyle::body);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { Q_EMIT toggleRequested(!expanded_); });
    refreshIcon();
}

void NativeDisclosure::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    // The flag changes first because both the icon and the announced value are computed from it.
    expanded_ = expanded;
    refreshIcon();
    QAccessibleValueChangeEvent change(this, accessibleValue());
    QAccessible::updateAccessibility(&change);
}

QString NativeDisclosure::accessibleValue() const
{
    return expanded_ ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
}

bool NativeDisclosure::event(QEvent* event)
{
    // The tint is baked into the icon, so a new theme or enabled state needs a new icon.
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::EnabledChange)
        refreshIcon();
    return QToolButton::event(event);
}

void NativeDisclosure::refreshIcon()
{
    const QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // Multiplying before dividing keeps the integer result useful: a 17-pixel line gives 51 / 4 =
    // 12.
    const int side = fontMetrics().height() * 3 / 4;
    setIconSize(QSize(side, side));
    setIcon(SymbolImage::tintedIcon(expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                    QSize(side, side), color));
}
