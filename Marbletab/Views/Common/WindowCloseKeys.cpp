#include "Marbletab/Views/Common/WindowCloseKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace WindowCloseKeys {

void install(QWidget* holder, Escape escape)
{
    auto* close = new QAction(holder);
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    if (escape == Escape::closesWindow)
        keys.push_back(QKeySequence(Qt::Key_Escape));
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, holder, [holder] { holder->window()->close(); });
    holder->addAction(close);
}

} // namespace WindowCloseKeys
