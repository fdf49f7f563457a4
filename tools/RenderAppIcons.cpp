// Writes the app icon as <root>/<n>x<n>/apps/com.marbletab.app.png for every size given.
// Usage: render_app_icons ROOT SIZE...
#include "Marbletab/Themes/TovanMark.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

// Returns 2 for bad arguments and 1 for a failed write. Sizes are handled in order and the first
// failure ends the run, leaving the icons already written in place.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program name counts too, so three entries mean a root and one size.
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: render_app_icons ROOT SIZE...\n");
        return 2;
    }
    const QString root = arguments.at(1);
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > 4096) {
            std::fprintf(stderr, "render_app_icons: bad size %s\n", qPrintable(arguments.at(i)));
            return 2;
        }
        // Both %2 take the one size: root "out" and 48 give out/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + QStringLiteral("/com.marbletab.app.png");
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder) || !TovanMark::appIconImage(size).save(file)) {
            std::fprintf(stderr, "render_app_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
