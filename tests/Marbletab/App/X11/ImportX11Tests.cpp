// Importing an export file into the real tovan binary on the private X server as a user does: the
// settings window's "Import History…", the path typed into the file chooser and Return. While the
// chooser waits, "Edit Presets…" from the overlay's item menu switches the settings window to
// another tab, which takes the data tools away; the app must live on and import every item once.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace x11test;
using namespace desktop;

namespace {

// An import of a few thousand items in the sanitizer build on a loaded machine.
constexpr int kImportMs = 240000;
const QString kChooserTitle = QStringLiteral("Choose a JSON export from Tovan.");

// How many saved rows each id has, read from the store's file.
QHash<QUuid, int> storedRowsPerID()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    QHash<QUuid, int> rows;
    for (const auto& item : container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{}))
        ++rows[item->id()];
    return rows;
}

class ImportInTheRunningApp : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(copyIntoHistory({"copied before the import"}, xclip_));
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    // A click on the control of ours with this accessible name, in the window with the keyboard,
    // once it has come to rest (a deep link scrolls to it).
    void click(const QString& name, int button = 1)
    {
        std::optional<QRect> frame;
        std::optional<QRect> before;
        ASSERT_TRUE(waitUntil([&] {
            before = std::exchange(frame, tree_.findInActiveWindow(tovan_->pid(), name));
            return frame && frame == before;
        })) << name.toStdString() << " is not on the accessibility bus";
        ASSERT_TRUE(clickAt(frame->center(), button));
    }

    // An export of `count` items of about a kilobyte each, written the way the app writes one.
    QString writeExport(int count)
    {
        ExportImportManager::Items items;
        const QString filler(1000, QLatin1Char('x'));
        for (int i = 0; i < count; ++i)
            items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(),
                                                            QStringLiteral("imported %1 ").arg(i) + filler, ContentType::text));
        const auto written = ExportImportManager(exports_.path()).exportAs(ExportFormat::json, items, QStringLiteral("backup"));
        EXPECT_TRUE(written.ok()) << written.error.toStdString();
        for (const auto& item : items)
            exported_.insert(item->id());
        return written.value.value_or(QString());
    }

    AccessibilityTree tree_;
    QTemporaryDir exports_;
    QSet<QUuid> exported_;
};

} // namespace

TEST_F(ImportInTheRunningApp, EditPresetsWhileTheChooserIsOpenLeavesTheImportWhole)
{
    const QString file = writeExport(3000);

    // Ctrl+, in the overlay; the search hit leads to the import button; a click on it.
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    ASSERT_TRUE(key(QStringLiteral("ctrl+comma")));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Settings")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(typeText(QStringLiteral("import history")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    click(QStringLiteral("Import History…"));
    ASSERT_TRUE(windowHasKeyboard(kChooserTitle)) << log();

    // The overlay over it; the only row's menu: Format & Paste, then its last entry, "Edit
    // Presets…" (Up wraps to it). The settings window shows the Privacy & Rules tab.
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    click(QStringLiteral("Clipboard history"), 3);
    ASSERT_TRUE(menuShows(tovan_->pid()));
    ASSERT_TRUE(key(QStringLiteral("Down Down Down Down Right Up Return")));
    ASSERT_TRUE(waitUntil([&] {
        return tree_.find(tovan_->pid(), QStringLiteral("Add Preset")) &&
               !tree_.find(tovan_->pid(), QStringLiteral("Import History…"));
    })) << "the General tab is still there\n" << log();

    // Back in the chooser, which waited on top: a click into its file name, the path, Return.
    ASSERT_TRUE(windowHasKeyboard(kChooserTitle));
    std::optional<QRect> label;
    ASSERT_TRUE(waitUntil([&] {
        return (label = tree_.findInActiveWindow(tovan_->pid(), QStringLiteral("File name:"))).has_value();
    }));
    ASSERT_TRUE(clickAt(QPoint(label->right() + 80, label->center().y())));
    ASSERT_TRUE(typeText(file));
    ASSERT_TRUE(key(QStringLiteral("Return")));

    // While the items come in, the app answers: the overlay opens over the settings window.
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Import started"))) << log();
    // The chooser has gone, and no list of its name's completions holds the keyboard.
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Settings")));
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    ASSERT_TRUE(key(QStringLiteral("Escape")));

    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Import ended (finished): 3000 imported, 0 skipped, saved"), kImportMs))
        << log();
    const QHash<QUuid, int> rows = storedRowsPerID();
    EXPECT_EQ(rows.size(), 3001);
    for (const QUuid& id : exported_)
        EXPECT_EQ(rows.value(id), 1) << id.toString().toStdString();
}
