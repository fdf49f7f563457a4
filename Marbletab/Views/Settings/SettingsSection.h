#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a settings form: a header in the headline font over a rounded card that holds
// the section's rows, drawn in the window's theme. A section without a header is just the card.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    QLabel* header() const { return header_; }
    // The card, parent of the section's rows.
    QWidget* card() const { return card_; }
    void addRow(QWidget* row);
    // A caption in the secondary colour, wrapping.
    QLabel* addCaption(const QString& text);

private:
    QLabel* header_ = nullptr;
    QWidget* card_;
    QVBoxLayout* rows_;
};
