#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Themes/ThemeColor.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The colours windows and panels draw with. Immutable once built; two themes are equal when
// their ids are equal, whatever their colours.
class Theme {
public:
    // One appearance's colours as colour strings (see colorFromThemeString).
    struct Palette {
        QString surface;
        QString control;
        QString hairline;
        QString textPrimary;
        QString textSecondary;
        QString accent;
        QString warning;
        QString danger;
        QString favorite;
        QString link;
        QHash<ContentType, QString> types;
        QStringList gauge;
        std::optional<QString> solid;
    };

    QString id;
    QString name;
    QString tagline;
    bool isGlass = false;
    ThemeColor surface;
    ThemeColor control;
    ThemeColor hairline;
    ThemeColor textPrimary;
    ThemeColor textSecondary;
    ThemeColor accent;
    ThemeColor warning;
    ThemeColor danger;
    ThemeColor favorite;
    ThemeColor link;
    QHash<ContentType, ThemeColor> typeColors;
    QList<ThemeColor> gauge;
    ThemeColor solidSurface;

    // Builds a theme from a light and a dark palette: every content type gets a colour (magenta
    // where a palette has none), the gauge is as long as the shorter list, and an absent
    // `solid` falls back to `surface`.
    static Theme designed(const QString& id, const QString& name, const QString& tagline,
                          bool isGlass, const Palette& light, const Palette& dark);

    // The six built-in themes, each built once on first use.
    static const Theme& system();
    static const Theme& zodizEdiz();
    static const Theme& slate();
    static const Theme& linen();
    static const Theme& vapor();
    static const Theme& sage();
    // In settings order: system, zodizEdiz, slate, linen, vapor, sage.
    static const QList<Theme>& all();
    // The built-in theme with exactly this id, else the system theme.
    static const Theme& theme(QStringView id);

    friend bool operator==(const Theme& a, const Theme& b) { return a.id == b.id; }
};
