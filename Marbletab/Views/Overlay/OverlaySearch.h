#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ClipboardViewModel;
class OverlayHeader;
class OverlaySettings;
class OverlayTagCompletion;
class QWidget;

// The overlay's search at work: the query (typed, cleared, completed, toggled from a row's tag or
// typed ahead from the list), the field's reveal for the rest of a showing where the settings hide
// it, its keyboard focus and its tag completer. The view model searches for every new query.
class OverlaySearch : public QObject {
    Q_OBJECT
public:
    // The field is `header`'s; the completer's card is a child of `host`, which takes the keyboard
    // when the field gives it up. Both outlive this.
    OverlaySearch(OverlayHeader& header, ClipboardViewModel& viewModel, const OverlaySettings& settings,
                  QWidget& host);
    ~OverlaySearch() override;

    const QString& query() const { return query_; }
    // Shown by the settings or revealed for this showing.
    bool isVisible() const;
    OverlayTagCompletion& tagCompletion() const { return *tags_; }

    // Every change of the query: searches, and brings a dismissed tag completer back.
    void apply(const QString& query);
    // The field shows for the rest of the showing, with the keyboard.
    void reveal();
    // Typing in the list: the text goes on the end of the query, in the revealed field.
    void typeAhead(const QString& text);
    // Puts the tag into the query in place of the token being typed.
    void acceptCompletion(const QString& tag);
    // A row's tag: into the query, or out of it when it is there.
    void toggleTag(const QString& tag);
    void setFocused(bool focused);

    // A showing begins: no query and no reveal.
    void resetForShowing();
    // The chrome was toggled as a whole: the settings alone say whether the field shows.
    void forgetReveal() { revealed_ = false; }

Q_SIGNALS:
    // A new query, before the view model searches for it.
    void queryChanged();
    // The field was revealed (it may have been already) and the query is set: the header is drawn again.
    void revealed();

private:
    OverlayHeader& header_;
    ClipboardViewModel& viewModel_;
    const OverlaySettings& settings_;
    QWidget& host_;
    QString query_;
    bool revealed_ = false;
    // Made after query_, which it reads.
    std::unique_ptr<OverlayTagCompletion> tags_;
};
