// The platform services on a display without X (the offscreen platform): the clipboard works
// in-process, and every window-system query answers "none" instead of failing.
#include "Platform/Accessibility.h"
#include "Platform/KeyEventPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/SecureInput.h"
#include "Platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace platform;

// Drives the shared pasteboard and workspace objects inside a single process, with no second
// client to offer or fetch data. The pasteboard object is shared between tests, so change counts
// are compared with a value taken inside the test and not with fixed numbers. The workspace part
// expects empty or false answers where a window system would be needed. Desktop entry look-ups
// work from files alone, so that test first writes entries to the applications directory and then
// asks for names.
TEST(PasteboardOffscreen, WritesCountOnceAndReadBackEveryRepresentation)
{
    Pasteboard& pasteboard = Pasteboard::general();
    // Attached before the write, because a spy records only signals emitted after it connects. The
    // test runs no event loop before checking the count, so the signal has to come from within
    // write().
    QSignalSpy changed(&pasteboard, &Pasteboard::changed);
    const qint64 before = pasteboard.changeCount();

    PasteboardContent content;
    content.text = QStringLiteral("text");
    content.rtf = QByteArray("{\\rtf1 x}");
    // The first half is a type identifier and not a MIME type; the bytes are expected back under
    // PasteboardType::pdf.
    content.vector = {QStringLiteral("com.adobe.pdf"), QByteArray("%PDF")};
    content.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))};
    ASSERT_TRUE(pasteboard.write(content));
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(changed.count(), 1);

    const QStringList types = pasteboard.types();
    for (const QString& type : {PasteboardType::string, PasteboardType::rtf, PasteboardType::pdf,
                                PasteboardType::uriList, PasteboardType::gnomeCopiedFiles})
        EXPECT_TRUE(types.contains(type)) << type.toStdString();
    EXPECT_FALSE(types.contains(PasteboardType::html)) << "only what was given is offered";
    EXPECT_EQ(pasteboard.string(), QStringLiteral("text"));
    EXPECT_EQ(pasteboard.data(PasteboardType::pdf), QByteArray("%PDF"));
    // One file URL is offered in two forms. This one is the word "copy", a newline and the URL,
    // with no newline at the end.
    EXPECT_EQ(pasteboard.data(PasteboardType::gnomeCopiedFiles), QByteArray("copy\nfile:///tmp/a.txt"));
    ASSERT_TRUE(pasteboard.fileURLs().has_value());
    EXPECT_EQ(pasteboard.fileURLs()->constFirst().toLocalFile(), QStringLiteral("/tmp/a.txt"));

    // Clearing is a change of its own: one write and one clear make before + 2. Afterwards
    // string() has no value at all, which differs from holding an empty text.
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    EXPECT_TRUE(pasteboard.types().isEmpty());
    EXPECT_FALSE(pasteboard.string().has_value());
}

TEST(PasteboardOffscreen, PasswordManagerHintAndPrimarySelection)
{
    Pasteboard& pasteboard = Pasteboard::general();
    const qint64 before = pasteboard.changeCount();
    // The selection (PRIMARY) is not the clipboard and does not count.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QGuiApplication::clipboard()->setText(QStringLiteral("selected"), QClipboard::Selection);
        EXPECT_EQ(pasteboard.changeCount(), before);
    }

    // The second row shows that a line break after the hint does not hide it, while "public" must
    // leave the copy unmarked.
    const std::vector<std::pair<QByteArray, bool>> hints = {{"secret", true}, {"secret\n", true}, {"public", false}};
    for (const auto& [hint, concealed] : hints) {
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("hunter2"));
        mime->setData(PasteboardType::passwordManagerHint, hint);
        // The clipboard takes ownership of the mime object, so each round allocates a new one and
        // nothing here deletes it. Setting it through QClipboard bypasses Pasteboard::write, so
        // the marker has to be derived from the hint format.
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        EXPECT_EQ(pasteboard.types().contains(PasteboardType::concealed), concealed) << hint.constData();
    }
}

TEST(PasteboardOffscreen, TypeIdentifiersMapToMimeTypes)
{
    EXPECT_EQ(PasteboardType::mimeTypeForIdentifier(QStringLiteral("com.adobe.pdf")), PasteboardType::pdf);
    EXPECT_EQ(PasteboardType::mimeTypeForIdentifier(QStringLiteral("public.tiff")), PasteboardType::tiff);
    // A name that is already a MIME type passes through unchanged.
    EXPECT_EQ(PasteboardType::mimeTypeForIdentifier(QStringLiteral("image/svg+xml")), QStringLiteral("image/svg+xml"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QImage back;
    ASSERT_TRUE(back.loadFromData(Pasteboard::tiffData(image), "TIFF"));
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_TRUE(Pasteboard::pngData(QImage()).isEmpty());
}

TEST(WorkspaceOffscreen, WithoutXEveryQueryAnswersNone)
{
    Workspace& workspace = Workspace::shared();
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
    EXPECT_FALSE(workspace.runningApplication(Workspace::ownPid()).has_value());
    EXPECT_FALSE(workspace.activate(Workspace::ownPid()));
    EXPECT_FALSE(SecureInput::isSecureInputEnabled());
    EXPECT_FALSE(KeyEventPoster::postPaste());
    EXPECT_FALSE(KeyEventPoster::postReturn());
    EXPECT_FALSE(Workspace::ownIdentifier().isEmpty());
    RunningApp locker;
    locker.appId = QStringLiteral("XScreenSaver");
    EXPECT_TRUE(workspace.isSensitive(locker)) << "locker classes compare without case";
    // Our own objects are never queried (they would need our own blocked event loop).
    EXPECT_TRUE(Accessibility::shared().application(Workspace::ownPid()).isNull());
}

TEST(WorkspaceOffscreen, DesktopEntryNamesByFileNameAndStartupClass)
{
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(apps));
    auto writeEntry = [&](const QString& file, const QByteArray& text) {
        QFile f(apps + u'/' + file);
        // A failed assertion here leaves only the lambda, which must return void for ASSERT_TRUE
        // to compile. The file is closed when the lambda ends, so its text is on disk before any
        // look-up.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // "Editor" has to match the last part of org.example.Editor. Under de_DE the plain "de" name
    // wins, and the Austrian one must not be taken.
    writeEntry(QStringLiteral("org.example.Editor.desktop"),
               "[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editor AT\n");
    writeEntry(QStringLiteral("weird-name.desktop"), "[Desktop Entry]\nName=Mail Client\nStartupWMClass=mailer\n");
    writeEntry(QStringLiteral("broken.desktop"), "[Desktop Entry]\nType=Application\n");

    // A default-constructed QLocale copies the current default, which is put back before the
    // look-ups that expect untranslated names.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(Workspace::desktopEntryName(QStringLiteral("Editor")), QStringLiteral("Bearbeiter"));
    QLocale::setDefault(saved);
    // Nothing in the file name weird-name resembles the query, so the match comes from
    // StartupWMClass, and "Mailer" against "mailer" shows that case is ignored.
    EXPECT_EQ(Workspace::desktopEntryName(QStringLiteral("Mailer")), QStringLiteral("Mail Client"));
    EXPECT_FALSE(Workspace::desktopEntryName(QStringLiteral("broken")).has_value());
    EXPECT_FALSE(Workspace::desktopEntryName(QString()).has_value());
}
