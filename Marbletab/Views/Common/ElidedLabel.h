#pragma once

#include <QLabel>

// A one-line label for outside text: line breaks read as spaces, and a text wider than the label
// ends in "…" instead of being cut mid-letter.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString fullText_;
};
