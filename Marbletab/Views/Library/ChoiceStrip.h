#pragma once

#include <QStringList>
#include <QWidget>

// A row of choices stored by name: the icon picker (symbols on a capsule, filled with the accent
// at 0.2 while chosen) or the colour picker (18-point circles, outlined while chosen). Clicking a
// choice reports its name; the owner sets the chosen one back.
class ChoiceStrip : public QWidget {
    Q_OBJECT
public:
    enum class Kind { icons, colors };

    ChoiceStrip(Kind kind, QStringList names, QWidget* parent = nullptr);

    void setChosen(const QString& name);
    const QString& chosen() const { return chosen_; }
    // Where a choice is drawn, for clicks.
    QRect choiceRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Kind kind_;
    QStringList names_;
    QString chosen_;
};
