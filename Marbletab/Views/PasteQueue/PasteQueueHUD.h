#pragma once

#include "Marbletab/Services/AutoPasteService.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class PasteQueueManager;
class PasteQueueRowView;
class ElidedLabel;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The paste queue's floating card: progress, the next entry, the controls, the last refusal
// and, when expanded, the pending entries. Holds no state of its own: it redraws from the
// manager on every change and its controls call the manager.
class PasteQueueHUD : public QWidget {
    Q_OBJECT
public:
    // What a tap on the header needs from the app shell to enter keyboard mode.
    struct ShellHooks {
        std::function<bool()> panelIsVisible;
        // Closes the overlay, marks the panel keyboard-engaged and makes it the key window.
        std::function<void()> engageKeyboardMode;
    };

    explicit PasteQueueHUD(PasteQueueManager& queue, QWidget* parent = nullptr);

    void setShellHooks(ShellHooks hooks) { hooks_ = std::move(hooks); }

    // The banner text for a refusal.
    static QString bannerText(AutoPasteService::Refusal refusal);

    // Controls, for the app shell's tests and for screenshots.
    QToolButton* expandButton() const { return expandButton_; }
    QToolButton* playButton() const { return playButton_; }
    QToolButton* skipButton() const { return skipButton_; }
    QToolButton* reverseButton() const { return reverseButton_; }
    QToolButton* sendAfterEachButton() const { return sendButton_; }
    QToolButton* stopButton() const { return stopButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ElidedLabel* subtitleLabel() const { return subtitleLabel_; }
    QLabel* bannerLabel() const { return bannerLabel_; }
    QWidget* header() const { return header_; }
    QWidget* listBlock() const { return listBlock_; }
    QWidget* divider() const { return divider_; }
    QList<PasteQueueRowView*> rows() const { return rows_; }

    static constexpr int kCollapsedWidth = 320;
    static constexpr int kExpandedWidth = 360;
    static constexpr int kListMaxHeight = 280;

Q_SIGNALS:
    // The content's size changed (expanded, collapsed, banner shown or gone); the app shell
    // fits the panel to it. Emitted once per change, after the layout has taken it in.
    void marbletabApplyPasteQueueSize();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The colours of the theme in effect, on the labels and the divider.
    void applyTheme();
    void rebuildRows();
    // The list is as tall as its rows, up to kListMaxHeight.
    void fitList();
    void headerTapped();

    PasteQueueManager& queue_;
    ShellHooks hooks_;
    bool lastExpanded_;
    std::optional<AutoPasteService::Refusal> lastRefusal_;
    QList<QUuid> shownPending_;

    QWidget* header_;
    QLabel* titleLabel_;
    ElidedLabel* subtitleLabel_;
    QLabel* bannerLabel_;
    QToolButton* expandButton_;
    QToolButton* playButton_;
    QToolButton* skipButton_;
    QToolButton* reverseButton_;
    QToolButton* sendButton_;
    QToolButton* stopButton_;
    QWidget* listBlock_;
    QWidget* divider_;
    QScrollArea* scrollArea_;
    QWidget* listContent_;
    QVBoxLayout* listLayout_;
    QList<PasteQueueRowView*> rows_;
};
