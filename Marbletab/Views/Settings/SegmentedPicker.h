#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QButtonGroup;
class QLabel;

// A labelled row of segments, one per option, each option a title and the tag it stands for. At
// most one segment is selected; a tag that no option has selects none. A click on a segment
// reports its tag; the owner stores it and answers with setCurrent().
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<QString, QString>; // title, tag

    SegmentedPicker(const QString& label, const QList<Option>& options, QWidget* parent = nullptr);

    void setCurrent(const QString& tag);
    // The selected option's tag; empty when none is selected.
    QString current() const;
    QStringList titles() const;
    // Selects the option as a click would, reporting it.
    void pick(const QString& tag);

Q_SIGNALS:
    void picked(const QString& tag);

private:
    QList<Option> options_;
    QButtonGroup* group_;
};
