#pragma once

#include "Marbletab/Views/Library/PlaceholderFill.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that asks one value per placeholder of a snippet, shows the filled text as it is
// typed and offers Copy, enabled once every value holds something. Copy hands the filled text to
// its action, which copies it and closes the sheet; Cancel (or Escape) closes it.
class PlaceholderFillView : public QDialog {
    Q_OBJECT
public:
    using OnComplete = std::function<void(const QString& filledText)>;

    PlaceholderFillView(std::shared_ptr<Snippet> snippet, OnComplete onComplete, QWidget* parent = nullptr);

    // Its size, less on a screen without room for it (its form or list scrolls then).
    static constexpr QSize kSize{450, 400};
    QSize sizeHint() const override { return kSize; }

    const PlaceholderFill& fill() const { return fill_; }
    // One field per entry of the snippet's stored list; repeats edit the same value.
    const std::vector<QLineEdit*>& fields() const { return fields_; }
    QLabel* preview() const { return preview_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void complete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited(int fieldIndex, const QString& text);
    void refresh();

    std::shared_ptr<Snippet> snippet_;
    PlaceholderFill fill_;
    OnComplete onComplete_;
    std::vector<QLineEdit*> fields_;
    QLabel* preview_;
    QPushButton* copyButton_;
    QPushButton* cancelButton_;
};
