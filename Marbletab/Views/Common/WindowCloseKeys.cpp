#include "Marbletab/Views/Common/WindowCloseKeys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace WindowCloseKeys {

namespace {

// Whether `window` closes on `key` that nothing inside it took.
bool closes(const QWidget& window, const QKeyEvent& key)
{
    if (window.windowType() != Qt::Window || qobject_cast<const QDialog*>(&window))
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_W && modifiers == Qt::ControlModifier);
}

// A key press travels from the focused widget up to its window until one takes it: one that
// reaches the window itself was taken by nothing inside it.
class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !closes(*window, *static_cast<QKeyEvent*>(event)))
            return false;
        window->close();
        return true;
    }
};

} // namespace

void install()
{
    static Filter* const filter = [] {
        auto* made = new Filter(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(filter);
}

} // namespace WindowCloseKeys
