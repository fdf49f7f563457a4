#pragma once

#include <QWidget>

class QLabel;

// The data tools' result line: a check mark on a green tint for a result that went well, a
// warning triangle on an orange tint otherwise. It stays until the next result replaces it.
class ResultBanner : public QWidget {
    Q_OBJECT
public:
    explicit ResultBanner(QWidget* parent = nullptr);

    void present(const QString& text, bool succeeded);
    QString text() const;
    bool succeeded() const { return succeeded_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshIcon();

    QLabel* icon_;
    QLabel* text_;
    bool succeeded_ = false;
};
