/*
 * Presents a widget to assistive technology as a selectable button whose selected state is kept in
 * a dynamic property of the widget. enable() gives the widget that property and installs the
 * factory, which makes the interface only for widgets that have it.
 */
#include "Marbletab/Views/Common/SelectableButtonAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char* const kSelectedProperty = "tovanAccessibleSelected";

class Accessible : public QAccessibleWidget {
public:
    explicit Accessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = widget()->property(kSelectedProperty).toBool();
        return s;
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kSelectedProperty).isValid())
        return new Accessible(widget);
    // Null lets Qt go on to its other factories, so widgets without the property keep their usual
    // interface.
    return nullptr;
}

} // namespace

namespace SelectableButtonAccessible {

void enable(QWidget* widget)
{
    // The static local runs its initialiser once, however many buttons call this.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kSelectedProperty, false);
}

void setSelected(QWidget* widget, bool selected)
{
    widget->setProperty(kSelectedProperty, selected);
}

} // namespace SelectableButtonAccessible
