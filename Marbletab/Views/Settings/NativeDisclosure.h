#pragma once

#include <QToolButton>

// The header of a collapsible group in the settings forms: a flat button showing a chevron and
// the group's title, across the row. A click asks for the other state (toggleRequested); the
// owner, which keeps the state, answers with setExpanded(). Assistive technologies read the title
// and "Expanded" or "Collapsed".
class NativeDisclosure : public QToolButton {
    Q_OBJECT
public:
    explicit NativeDisclosure(const QString& title, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // "Expanded" or "Collapsed".
    QString accessibleValue() const;

Q_SIGNALS:
    void toggleRequested(bool expanded);

protected:
    bool event(QEvent* event) override;

private:
    void refreshIcon();

    bool expanded_ = false;
};
