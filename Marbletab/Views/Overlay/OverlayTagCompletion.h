#pragma once

#include "Marbletab/Views/Overlay/TagCompleter.h"

#include <QObject>

class ClipboardViewModel;
class OverlayHeader;
class TagCompleterView;
class QWidget;

// The search field's tag completer in the overlay: feeds the completer the tags for the query and
// the field's focus, follows its keys and the pointer, and shows its card under the header.
// Putting an accepted tag into the query is OverlaySearch's (completionAccepted).
class OverlayTagCompletion : public QObject {
    Q_OBJECT
public:
    // `query` is the search's query, read at each refresh; the card is a child of `host`, which
    // outlives this.
    OverlayTagCompletion(const QString& query, OverlayHeader& header, ClipboardViewModel& viewModel, QWidget& host);

    // The completer's entries for the query as it is now.
    QStringList tagCompletions() const;
    const TagCompleter& tagCompleter() const { return completer_; }
    bool isTagCompleterOpen() const { return completer_.isOpen(); }
    TagCompleterView* completerView() const { return view_; }

    // The query changed: a dismissed list comes back on its first row.
    void queryChanged() { completer_.queryChanged(); }
    // Re-reads the entries and shows the card while the completer is open.
    void refreshCompleter();
    void moveCompleter(bool down);
    void hoverCompletion(int index);
    void acceptSelectedCompletion();
    void dismissCompleter();
    // Places the card across the host, its top at `top`.
    void place(int top);

Q_SIGNALS:
    void completionAccepted(const QString& tag);
    // The card opens or changes: the host places it (place()) with its other floating children.
    void placementNeeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QString& query_;
    OverlayHeader& header_;
    ClipboardViewModel& viewModel_;
    QWidget& host_;
    TagCompleter completer_;
    TagCompleterView* view_;
};
