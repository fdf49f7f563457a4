#pragma once

#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

class ClipboardItem;

// Builds the fictional histories demo mode shows, newest first. Every build makes new items with
// new ids, dated back from one reading of the clock; the items belong to no store and are never
// saved.
class DemoDataFactory {
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    explicit DemoDataFactory(std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);

    // Twelve items covering every content type, with two used items and one pinned.
    std::vector<ItemPtr> showcase() const;
    // Four items: a colour, a code line, a link and a text.
    std::vector<ItemPtr> minimalSet() const;
    // Forty items from ten templates, seven minutes apart.
    std::vector<ItemPtr> heavyHistory() const;

private:
    std::function<QDateTime()> now_;
};
