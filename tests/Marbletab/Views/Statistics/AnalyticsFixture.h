#pragma once

// A statistics manager over a temporary settings domain and a fixed clock, with helpers that fill
// it with captures as the capture pipeline would.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

struct AnalyticsFixture {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(16, 30));
    std::unique_ptr<AnalyticsManager> manager = std::make_unique<AnalyticsManager>(AnalyticsManager::Dependencies{
        .settings = &defaults,
        .now = [this] { return now; },
        .timeZone = [] { return QTimeZone::systemTimeZone(); },
        .firstDayOfWeek = [] { return Qt::Monday; },
    });

    void capture(ContentType type, const QDateTime& at, const QString& text = QStringLiteral("some copied text"),
                 const QString& app = QStringLiteral("Text Editor"))
    {
        ClipboardItem item(QUuid::createUuid(), text, type, at);
        item.setSourceApp(app);
        manager->recordClipboard(item);
    }

    // A month of use: busy mornings and afternoons on weekdays, quiet weekends, mostly text.
    void fillMonth()
    {
        const ContentType mix[] = {ContentType::text, ContentType::text, ContentType::url, ContentType::code,
                                   ContentType::text, ContentType::email, ContentType::color, ContentType::text,
                                   ContentType::phone, ContentType::code, ContentType::text, ContentType::url};
        const QDateTime end = now;
        int n = 0;
        for (int back = 30; back >= 0; --back) {
            const QDate day = end.date().addDays(-back);
            const bool weekend = day.dayOfWeek() >= 6;
            const int captures = weekend ? 2 + back % 3 : 8 + (back * 7) % 11;
            for (int i = 0; i < captures; ++i) {
                const int hour = weekend ? 11 + i : (i % 2 ? 9 + i % 4 : 13 + i % 5);
                const QDateTime at(day, QTime(hour, (i * 13) % 60));
                if (at > end)
                    continue;
                // The clock moves with the captures, so the period counters start afresh as they
                // would have.
                now = at;
                capture(mix[n % 12], at, QString(20 + (n * 37) % 300, QLatin1Char('x')));
                ++n;
            }
        }
        now = end;
        for (int i = 0; i < 57; ++i)
            manager->recordSearch();
        for (int i = 0; i < 134; ++i)
            manager->recordPaste();
    }
};
