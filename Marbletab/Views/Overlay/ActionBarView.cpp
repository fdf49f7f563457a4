/*
 * Draws the action bar from a model and turns clicks into signals, without acting on them itself.
 * The constructor creates the buttons once; after that setModel() stores a changed model, and
 * refreshLook() copies it onto the existing buttons. A palette change runs refreshLook() again
 * with the stored model, since the colours are baked into the icons.
 */
#include "Marbletab/Views/Overlay/ActionBarView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

ActionBarView::ActionBarView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(12);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        // Clicking a button leaves the keyboard focus where it was, for instance in the search
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        // The loop index doubles as the Control value, which ties buttons_ to the order of the
        // enum and lets button() look one up by cast.
        const auto control = ActionBarModel::Control(i);
        connect(button, &QToolButton::clicked, this, [this, control, button] {
            // More needs a place for its menu, so it sends the button's bottom left corner in
            // global coordinates.
            if (control == ActionBarModel::Control::more)
                Q_EMIT moreRequested(button->mapToGlobal(QPoint(0, button->height())));
            else
                Q_EMIT triggered(control);
        });
        layout->addWidget(button);
        buttons_[i] = button;
    }
    // Default inputs give the buttons a look until the owner hands in a model.
    setModel(ActionBarModel::make({}));
}

void ActionBarView::setModel(const ActionBarModel& model)
{
    // The footer hands a model in after every filter run; setting an icon repaints its button.
    if (model == model_)
        return;
    model_ = model;
    refreshLook();
}

void ActionBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
}

void ActionBarView::refreshLook()
{
    const Theme& theme = ThemedContainer::theme(this);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ActionBarModel::Button& spec = model_.buttons[i];
        // The secondary colour is the starting value, so its case below has nothing to do.
        QColor tint = secondaryTextColor(palette());
        switch (spec.tint) {
        case ActionBarModel::Tint::secondary: break;
        case ActionBarModel::Tint::themeAccent: tint = theme.accent.resolved(); break;
        case ActionBarModel::Tint::themeDanger: tint = theme.danger.resolved(); break;
        case ActionBarModel::Tint::systemAccent: tint = palette().color(QPalette::Highlight); break;
        }
        QToolButton* button = buttons_[i];
        button->setIcon(SymbolImage::tintedIcon(spec.symbol, QSize(16, 16), tint));
        button->setToolTip(spec.toolTip);
        button->setAccessibleName(spec.accessibleName);
        button->setEnabled(spec.enabled);
    }
}
