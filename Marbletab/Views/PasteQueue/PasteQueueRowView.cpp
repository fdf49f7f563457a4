/*
 * Shows one pending entry of the paste queue as a position number, a preview and a remove button,
 * with a second line for images, and passes clicks on to the queue manager. setEntry fills the
 * labels and resolveMeta works out the second line: anything but an image clears it at once, while
 * an image has its pixel size read on a worker and the text set later through a queued call. A
 * counter shared with the worker ties each answer to the resolution that asked for it, so a row
 * can be given another entry while a read is still running.
 */
#include "Marbletab/Views/PasteQueue/PasteQueueRowView.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Marbletab/Views/Common/ElidedLabel.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Platform/IconTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QFont caption2()
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    return font;
}
} // namespace

// An empty reader is replaced by the static imagePixelSize, so resolveMeta can call pixelSize_
// without testing it. setEntry comes last because it writes to the labels; entry_ already holds
// the same id by then, but meta_ is still empty, so the first resolution runs all the same.
PasteQueueRowView::PasteQueueRowView(PasteQueueManager& queue, QueueEntry entry, int position, QWidget* parent,
                                     PixelSizeReader pixelSize)
    : QWidget(parent)
    , queue_(queue)
    , entry_(std::move(entry))
    , position_(position)
    , pixelSize_(pixelSize ? std::move(pixelSize) : PixelSizeReader(&PasteQueueRowView::imagePixelSize))
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->setContentsMargins(12, 4, 12, 4);

    positionLabel_ = new QLabel(this);
    QFont digits = caption2();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    positionLabel_->setFont(digits);
    positionLabel_->setMinimumWidth(16);
    positionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionLabel_->setForegroundRole(QPalette::PlaceholderText); // tertiary
    row->addWidget(positionLabel_);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    previewLabel_ = new ElidedLabel(this);
    previewLabel_->setFont(caption2());
    metaLabel_ = new QLabel(this);
    metaLabel_->setFont(caption2());
    metaLabel_->setTextFormat(Qt::PlainText);
    metaLabel_->hide();
    metaLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut at the edge
    column->addWidget(previewLabel_);
    column->addWidget(metaLabel_);
    row->addLayout(column, 1);

    removeButton_ = new QToolButton(this);
    removeButton_->setIcon(platform::IconTheme::icon(QStringLiteral("minus.circle")));
    removeButton_->setAutoRaise(true);
    removeButton_->setIconSize(QSize(12, 12));
    removeButton_->setFixedSize(16, 16);
    removeButton_->setToolTip(tr("Remove from queue"));
    removeButton_->setAccessibleName(removeButton_->toolTip());
    removeButton_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(removeButton_);
    // The id is read at the click, so after setEntry the button removes the entry shown now, not
    // the one the row was built with.
    connect(removeButton_, &QToolButton::clicked, this, [this] { queue_.remove(entry_.id); });

    applyTheme();
    setEntry(entry_, position_);
}

bool PasteQueueRowView::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent())
        applyTheme();
    return QWidget::event(event);
}

void PasteQueueRowView::applyTheme()
{
    QPalette secondary = metaLabel_->palette();
    secondary.setColor(QPalette::WindowText, ThemedContainer::theme(this).textSecondary.resolved());
    metaLabel_->setPalette(secondary);
}

void PasteQueueRowView::setEntry(QueueEntry entry, int position)
{
    // Compared before entry_ and the preview label are overwritten below; afterwards old and new
    // would always match.
    const bool sameEntry = entry.id == entry_.id && previewLabel_->fullText() == entry.preview;
    entry_ = std::move(entry);
    position_ = position;
    positionLabel_->setText(QString::number(position_));
    // One line per entry: a multi-line preview reads on one line and ends in "…" where cut.
    previewLabel_->setFullText(entry_.preview);
    // While an image's size is still being read meta_ is empty, so giving the row the same entry
    // again starts a new read and the earlier answer is dropped.
    if (!sameEntry || !meta_)
        resolveMeta();
}

// Without a value the label is hidden, not left blank, so it takes no height in the column. The
// signal is also sent when there is nothing to show.
void PasteQueueRowView::setMeta(std::optional<QString> meta)
{
    meta_ = std::move(meta);
    metaLabel_->setText(meta_.value_or(QString()));
    metaLabel_->setVisible(meta_.has_value());
    Q_EMIT metaResolved();
}

void PasteQueueRowView::resolveMeta()
{
    // Counted up before the early returns too: a row that goes from an image to a text entry must
    // not get the image's late answer.
    const quint64 generation = ++*generation_;
    const QUuid* itemID = entry_.itemID();
    if (!itemID)
        return setMeta(std::nullopt);
    const auto& lookup = queue_.dependencies().item;
    const std::shared_ptr<ClipboardItem> item = lookup ? lookup(*itemID) : nullptr;
    if (!item || fromString<ContentType>(item->contentTypeRaw()) != ContentType::image)
        return setMeta(std::nullopt);

    const std::optional<QByteArray> data = item->imageData();
    std::optional<QUrl> url;
    if (const auto path = item->fileURL()) {
        const QUrl parsed = path->startsWith(QLatin1String("file:")) ? QUrl(*path) : QUrl::fromLocalFile(*path);
        if (parsed.isValid())
            url = parsed;
    }
    const std::optional<QString> source = item->sourceApp();
    // The worker only carries this guarded pointer along; it is tested and used in the queued
    // call. The counter is shared, so it outlives the row if need be.
    QPointer<PasteQueueRowView> self(this);
    std::shared_ptr<quint64> token = generation_;
    PixelSizeReader reader = pixelSize_;
    FileWorkers::shared().start([self, token, generation, reader, data, url, source] {
        const std::optional<QString> size = reader(data, url);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, token, generation, size, source] {
                if (!self || *token != generation)
                    return; // the row went away or shows another entry now
                // A 640×480 image copied from an app called Editor reads "Image · 640×480 ·
                // Editor"; a part that is not known is left out with its separator.
                QStringList parts{QStringLiteral("Image")};
                if (size)
                    parts.append(*size);
                if (source && !source->isEmpty())
                    parts.append(*source);
                self->setMeta(parts.join(QStringLiteral(" · ")));
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> PasteQueueRowView::imagePixelSize(const std::optional<QByteArray>& data,
                                                         const std::optional<QUrl>& url)
{
    std::optional<QString> path;
    if (url && url->isLocalFile())
        path = url->toLocalFile();
    return ClipboardItemRow::imagePixelSize(data, path);
}

void PasteQueueRowView::mousePressEvent(QMouseEvent* event)
{
    // Presses on the remove button are taken by the button and do not arrive here, so removing an
    // entry does not also jump to it.
    if (event->button() == Qt::LeftButton)
        queue_.jump(entry_.id);
    QWidget::mousePressEvent(event);
}
