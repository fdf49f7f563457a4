#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The state of the search field's tag completer: the tags offered for the "#" token the query
// ends in, the highlighted one, and whether the user dismissed the list until the query changes.
// The owner feeds it the entries whenever the query, the focus or the tags change.
class TagCompleter {
public:
    // The entries for a query: none unless the search field has focus and the query ends in a
    // tag token; then the tags that start with the typed part, followed by those that only contain
    // it, leaving out the tags the query already names, at most kLimit. The tags in use are asked
    // for only then: listing them reads the whole history.
    static QStringList completions(const QString& query, bool fieldFocused,
                                   const std::function<const QStringList&()>& allTags);

    void setEntries(const QStringList& entries) { entries_ = entries; }
    const QStringList& entries() const { return entries_; }
    int selection() const { return selection_; }
    bool isDismissed() const { return dismissed_; }
    bool isOpen() const { return !dismissed_ && !entries_.isEmpty(); }

    // Every change of the query brings a dismissed list back, highlighting its first row.
    void queryChanged()
    {
        dismissed_ = false;
        selection_ = 0;
    }
    void dismiss() { dismissed_ = true; }
    // Steps the highlight, wrapping around at both ends.
    void move(bool down);
    // The pointer rests on a row.
    void hover(int index) { selection_ = index; }
    // The highlighted tag, when the highlight is on a row.
    std::optional<QString> highlighted() const;

    static constexpr int kLimit = 8;

private:
    QStringList entries_;
    int selection_ = 0;
    bool dismissed_ = false;
};
