/*
 * Declares the shared builders for overlay test data, whose default arguments let a test spell out
 * just the values it checks.
 */
#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace overlaytest {

using ItemPtr = std::shared_ptr<ClipboardItem>;
using ItemList = std::vector<ItemPtr>;

// The default timestamp is a fixed UTC instant, so results don't hang on the clock or time zone.
// Everything from items() shares it and differs in content and id.
ItemPtr item(const QString& content, ContentType type = ContentType::text,
             const QDateTime& timestamp = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
// `count` text items "Item 0" … in order.
ItemList items(int count);
std::shared_ptr<ClipboardCollection> group(const QString& name, const QString& icon = QStringLiteral("folder"));
std::shared_ptr<ClipboardCollection> savedGroup();
// The list is built with no criteria.
std::shared_ptr<SmartList> smartList(const QString& name, bool followsFrontmostApp = false,
                                     const QString& icon = QStringLiteral("line.3.horizontal.decrease.circle"));

// Lets queued work and deferred deletions run.
void processEvents();

} // namespace overlaytest
