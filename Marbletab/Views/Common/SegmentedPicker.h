#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QAbstractButton;
class QButtonGroup;

// A labelled row of segments, one per option, each option a title and the tag it stands for,
// drawn as one rounded control on the theme's control colour with the chosen segment filled in
// the accent, so the choice reads in every theme, light and dark. At most one segment is
// selected; a tag that no option has selects none. A click on a segment reports its tag; the
// owner stores it and answers with setCurrent().
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<QString, QString>; // title, tag

    // Without a label the segments stand alone; the picker's accessible name then says what they
    // choose.
    SegmentedPicker(const QString& label, const QList<Option>& options, QWidget* parent = nullptr);

    void setCurrent(const QString& tag);
    // The selected option's tag; empty when none is selected.
    QString current() const;
    QStringList titles() const;
    // The segment of an option, null for a tag no option has.
    QAbstractButton* segment(const QString& tag) const;
    // Selects the option as a click would, reporting it.
    void pick(const QString& tag);

Q_SIGNALS:
    void picked(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Option> options_;
    QButtonGroup* group_;
};
