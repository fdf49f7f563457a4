#pragma once

#include "Marbletab/Services/QueueEntry.h"

#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PasteQueueManager;
class ElidedLabel;
class QLabel;
class QToolButton;

// One line of the queue's pending list: the position, the preview, a meta line for image items,
// and a remove button. A click elsewhere on the line makes the entry the next one.
class PasteQueueRowView : public QWidget {
    Q_OBJECT
public:
    // Reads "W×H" of an image, from the file when it opens, else from the bytes; off the main
    // thread.
    using PixelSizeReader = std::function<std::optional<QString>(const std::optional<QByteArray>&, const std::optional<QUrl>&)>;

    PasteQueueRowView(PasteQueueManager& queue, QueueEntry entry, int position, QWidget* parent = nullptr,
                      PixelSizeReader pixelSize = {});

    const QueueEntry& entry() const { return entry_; }
    std::optional<QString> meta() const { return meta_; }
    QToolButton* removeButton() const { return removeButton_; }
    QLabel* positionLabel() const { return positionLabel_; }
    QLabel* metaLabel() const { return metaLabel_; }

    // Gives the row another entry and position; a new id resolves the meta line again.
    void setEntry(QueueEntry entry, int position);

    static std::optional<QString> imagePixelSize(const std::optional<QByteArray>& data, const std::optional<QUrl>& url);

Q_SIGNALS:
    void metaResolved();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The meta line in the theme's secondary colour.
    void applyTheme();
    void resolveMeta();
    void setMeta(std::optional<QString> meta);

    PasteQueueManager& queue_;
    QueueEntry entry_;
    int position_;
    PixelSizeReader pixelSize_;
    std::optional<QString> meta_;
    // Changes with every resolution, so a late answer for an earlier entry is dropped.
    std::shared_ptr<quint64> generation_ = std::make_shared<quint64>(0);
    QLabel* positionLabel_;
    ElidedLabel* previewLabel_;
    QLabel* metaLabel_;
    QToolButton* removeButton_;
};
