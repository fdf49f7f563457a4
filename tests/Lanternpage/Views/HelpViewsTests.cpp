// The help window's content as a user meets it: placeholders, the list while searching, the
// marked page, and what the Markdown pane refuses to load or open.
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Views/BundleImageProvider.h"
#include "Lanternpage/Views/HelpDetailView.h"
#include "Lanternpage/Views/HelpPlaceholderView.h"
#include "Lanternpage/Views/HelpSidebarView.h"
#include "Lanternpage/Views/HelpTopicRowDelegate.h"
#include "Lanternpage/Views/HelpWindowView.h"
#include "Lanternpage/Views/MarkdownHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

// Takes the place of the pane's outside world: URLs to open or fetch are written down and nothing
// leaves the process. The hooks capture `this`, so a Links must stay where it is and outlive the
// view built from it; the tests declare it first for that reason.
struct Links {
    QList<QUrl> opened;
    QList<QUrl> fetched;
    // Holds the callback of the latest fetch alone, as each fetch overwrites it. It is empty until
    // a picture was asked for, and a test calls it to choose when the picture arrives.
    std::function<void(const QImage&)> deliver;

    HelpMarkdownView::Dependencies dependencies()
    {
        HelpMarkdownView::Dependencies d;
        d.openURL = [this](const QUrl& url) { opened << url; };
        d.fetchImage = [this](const QUrl& url, QObject*, std::function<void(const QImage&)> done) {
            fetched << url;
            deliver = std::move(done);
        };
        return d;
    }
};

// The two ungrouped topics stand first and last with the group between them, so a list that merely
// kept this order would differ from the expected one, which puts "Loose" right after
// "Introduction".
HelpContent content()
{
    // Two hundred paragraphs push the one match far below the visible part of the page, so that
    // showing it takes a scroll.
    const QString longTopic = QString("Filler line.\n\n").repeated(200) + "The deep word is here.\n";
    return {{{"intro", "Introduction", "# Intro\nWelcome.", std::nullopt},
             {"deep", "Deep Topic", longTopic, QStringLiteral("Guides")},
             {"other", "Other", "Nothing special.", QStringLiteral("Guides")},
             {"loose", "Loose", "Also ungrouped.", std::nullopt}},
            "Help",
            std::nullopt};
}

// Flattens the tree in display order, parents before their children. A row without a topic ID
// counts as a header and is put in brackets, as in "[Guides]". The iterator also visits collapsed
// rows, so a listed row need not be visible.
QStringList listedRows(const QTreeWidget& list)
{
    QStringList rows;
    // The iterator takes only a non-const tree; the rows are read and not changed.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&list)); *it; ++it) {
        const bool topic = (*it)->data(0, HelpTopicRowDelegate::topicIDRole).isValid();
        rows << (topic ? "" : "[") + (*it)->text(0) + (topic ? "" : "]");
    }
    return rows;
}

QImage solid(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// One window is taken through a chain of states, and each step starts from what the step before
// left: the selection "deep" made by the first real search is still expected after the failed
// search and after clearing.
TEST(HelpViews, TheListTheDetailAndThePlaceholdersFollowTheSearch)
{
    Links links;
    HelpViewModel model(content());
    HelpWindowView view(model, links.dependencies());
    view.resize(820, 560);
    view.show();
    // The reference is taken once and used to the end, so the searches have to refill this same
    // widget and not replace it.
    QTreeWidget& list = *view.sidebar()->list();

    // Ungrouped rows without a header, where the first of them stands.
    EXPECT_EQ(listedRows(list), (QStringList{"Introduction", "Loose", "[Guides]", "Deep Topic", "Other"}));
    EXPECT_EQ(view.detail()->currentWidget(), view.detail()->markdownView());
    EXPECT_EQ(view.detail()->markdownView()->markdown(), "# Intro\nWelcome.");

    // Only white space is no search.
    view.searchField()->setText("   ");
    EXPECT_EQ(listedRows(list).size(), 5);
    EXPECT_EQ(view.detail()->currentWidget(), view.detail()->markdownView());

    // A search moves the selection to the first match and marks the matches in the page.
    view.searchField()->setText(" deep word");
    // The leading space of the query does not stop the match. "Introduction" was selected until
    // now and does not contain the words, so the selection has to move.
    EXPECT_EQ(model.selection(), "deep");
    EXPECT_EQ(listedRows(list), (QStringList{"[Guides]", "Deep Topic"}));
    EXPECT_EQ(list.currentItem()->data(0, HelpTopicRowDelegate::topicIDRole).toString(), "deep");
    EXPECT_FALSE(list.currentItem()->data(0, HelpTopicRowDelegate::snippetHtmlRole).toString().isEmpty());
    HelpMarkdownView& marked = *view.detail()->markdownView();
    EXPECT_EQ(view.detail()->currentWidget(), &marked);
    const QString plain = marked.document()->toPlainText();
    // The two words count as one phrase and give one range, not one for each word. The check is an
    // ASSERT because the next line reads element 0, whose `first` is a position in the plain text;
    // 9 is the length of "deep word".
    ASSERT_EQ(marked.highlightedRanges().size(), 1);
    EXPECT_EQ(plain.mid(marked.highlightedRanges()[0].first, 9), "deep word");
    EXPECT_GT(marked.verticalScrollBar()->value(), 0); // scrolled to the match

    // The same text and query again (a resize) leaves the scroll position alone.
    marked.verticalScrollBar()->setValue(0);
    view.resize(900, 600);
    // Calls the detail view directly with unchanged arguments. The bar was put to 0 beforehand, so
    // a second scroll to the match would show as a value above 0.
    view.detail()->showTopic(model.selectedTopic(), model.searchTerms());
    EXPECT_EQ(marked.verticalScrollBar()->value(), 0);

    // Nothing found: the placeholder names the search as typed, and the topic stays.
    view.searchField()->setText("  zzz ");
    EXPECT_EQ(view.sidebar()->currentWidget(), view.sidebar()->noResultsPlaceholder());
    EXPECT_EQ(view.sidebar()->noResultsPlaceholder()->title(), QString::fromUtf8("No Results for “  zzz ”"));
    EXPECT_EQ(model.selection(), "deep");

    // Cleared: the whole grouped list is back, with the selection where it was.
    view.searchField()->clear();
    EXPECT_EQ(listedRows(list).size(), 5);
    EXPECT_EQ(list.currentItem()->text(0), "Deep Topic");
    EXPECT_EQ(view.detail()->currentWidget(), view.detail()->markdownView());

    // A click on a row selects its topic.
    list.setCurrentItem(list.topLevelItem(1));
    // Top-level rows are counted without the children of groups: 0 is "Introduction", 1 is "Loose"
    // and 2 is the "Guides" header.
    EXPECT_EQ(model.selection(), "loose");
}

// A search hit reads as text, and the page it opens keeps its headings, lists and tables.
TEST(HelpViews, SearchHitsReadAsTextAndTheirPageKeepsItsShape)
{
    Links links;
    // The topic holds a heading, bold text, a list and a table, so that there is markup of each
    // kind which could leak into an excerpt.
    HelpViewModel model({{{"keys", "Keys", "# The keys\n\n- **Return** pastes the row\n- Escape closes\n\n"
                                           "| keys | what they do |\n|---|:--|\n| Ctrl+Y | preview the row |\n",
                           std::nullopt}},
                         "Help",
                         std::nullopt});
    HelpWindowView view(model, links.dependencies());
    view.resize(820, 560);
    view.show();
    const QTreeWidget& list = *view.sidebar()->list();

    // Each query is paired with the text its excerpt must contain. In the second, the two cells of
    // a table row are expected to be joined by a dash where the source has a pipe.
    const std::pair<const char*, const char*> searches[] = {
        {"pastes", "Return pastes the row"},
        {"preview", "Ctrl+Y \u2014 preview the row"},
    };
    for (const auto& [query, excerpt] : searches) {
        SCOPED_TRACE(query);
        view.searchField()->setText(QString::fromUtf8(query));
        const std::optional<HelpSearchHit> hit = model.hit(QStringLiteral("keys"));
        // Both the hit and its snippet are optional, and the lines below dereference them, so the
        // test stops here if either is missing.
        ASSERT_TRUE(hit && hit->snippet);
        EXPECT_TRUE(hit->snippet->text.contains(QString::fromUtf8(excerpt))) << hit->snippet->text.toStdString();
        for (const char* markup : {"|", "**", "---", "# "})
            EXPECT_FALSE(hit->snippet->text.contains(QString::fromUtf8(markup))) << markup;
        // The row carries its own HTML form of the excerpt, checked apart from the model's text.
        // The only topic has no group, so item 0 is the topic itself and not a header.
        EXPECT_FALSE(list.topLevelItem(0)->data(0, HelpTopicRowDelegate::snippetHtmlRole).toString().contains(u'|'));

        const HelpMarkdownView& page = *view.detail()->markdownView();
        ASSERT_EQ(view.detail()->currentWidget(), &page);
        EXPECT_EQ(page.highlightedRanges().size(), 1);
        bool heading = false, listed = false, table = false;
        // Walks the laid-out document, not its source. Each list item and each table cell has a
        // block of its own, so the texts can be compared whole; the flags stay true once a
        // matching block was seen.
        for (QTextBlock block = page.document()->begin(); block.isValid(); block = block.next()) {
            heading = heading || (block.blockFormat().headingLevel() == 1 && block.text() == "The keys");
            listed = listed || (block.textList() && block.text() == "Escape closes");
            table = table || (QTextCursor(block).currentTable() && block.text() == "preview the row");
        }
        EXPECT_TRUE(heading && listed && table) << heading << listed << table;
    }
}

// The page and the sidebar read in the desktop's font, the page's headings sized from it, so that
// the two columns read alike whatever size the desktop chose.
TEST(HelpViews, ThePageAndTheSidebarReadInTheDesktopsFont)
{
    // The font belongs to the whole application, so the present one is remembered and put back at
    // the end. The new size is set before the window is built.
    const QFont desktop = QApplication::font();
    QFont chosen = desktop;
    chosen.setPointSizeF(13);
    QApplication::setFont(chosen);
    {
        // The inner block destroys the window and its model before the old font returns, so they
        // never see that second change.
        Links links;
        HelpViewModel model({{{"keys", "Keys", "# The keys\n\nPress **Return** to paste the row.\n", QStringLiteral("Use")}},
                             "Help",
                             std::nullopt});
        HelpWindowView view(model, links.dependencies());
        view.resize(820, 560);
        view.show();

        const HelpMarkdownView& page = *view.detail()->markdownView();
        EXPECT_EQ(page.document()->defaultFont().pointSizeF(), 13);
        QTextBlock heading = page.document()->begin();
        // Without a level 1 heading the loop runs on to the invalid block past the end, which the
        // assertion after it catches.
        while (heading.isValid() && heading.blockFormat().headingLevel() != 1)
            heading = heading.next();
        ASSERT_TRUE(heading.isValid());
        // The blank line in the Markdown makes no block of its own, so the paragraph is expected
        // directly after the heading.
        const QTextBlock body = heading.next();
        const qreal headingHeight = page.document()->documentLayout()->blockBoundingRect(heading).height();
        const qreal bodyHeight = page.document()->documentLayout()->blockBoundingRect(body).height();
        EXPECT_GE(bodyHeight, QFontMetricsF(chosen).height());
        // The two bounds are relative to the body text and not fixed sizes: with a body block 20
        // high, the heading must be higher than 24 and lower than 60.
        EXPECT_GT(headingHeight, bodyHeight * 1.2) << "a heading larger than the text";
        EXPECT_LT(headingHeight, bodyHeight * 3) << "and sized from it";

        const QTreeWidget& list = *view.sidebar()->list();
        EXPECT_EQ(list.font().pointSizeF(), 13);
        EXPECT_EQ(list.topLevelItem(0)->font(0).pointSizeF(), 13) << "the group's name";
        // While searching, a row's hit line reads in the row's font: the title and two lines of it,
        // with the row's padding above and below.
        view.searchField()->setText("paste");
        // The topic is in the group "Use", so its row is the first child of the first top-level
        // row. The index is taken after the search, which may have rebuilt the rows.
        const QModelIndex row = list.model()->index(0, 0, list.model()->index(0, 0));
        ASSERT_FALSE(row.data(HelpTopicRowDelegate::snippetHtmlRole).toString().isEmpty());
        QStyleOptionViewItem option;
        option.font = list.font();
        // The delegate is asked directly, with an option that has only its font filled in. The
        // least height is three lines plus 8 pixels of padding: with a line spacing of 20 that
        // makes 68.
        EXPECT_GE(list.itemDelegate()->sizeHint(option, row).height(), 3 * QFontMetrics(chosen).lineSpacing() + 8);
    }
    QApplication::setFont(desktop);
}

TEST(HelpViews, ContentWithoutTopicsShowsBothPlaceholders)
{
    Links links;
    // A default HelpContent has no topics. The window is not shown here, as the current pages and
    // the minimum size can be read without that.
    HelpViewModel model(HelpContent{});
    HelpWindowView view(model, links.dependencies());
    EXPECT_EQ(view.sidebar()->currentWidget(), view.sidebar()->emptyContentPlaceholder());
    EXPECT_EQ(view.sidebar()->emptyContentPlaceholder()->title(), "No Help Topics");
    EXPECT_EQ(view.detail()->currentWidget(), view.detail()->placeholder());
    EXPECT_EQ(view.detail()->placeholder()->title(), "Select a Topic");
    EXPECT_GE(view.minimumWidth(), 640);
    EXPECT_GE(view.minimumHeight(), 420);
}

TEST(HelpViews, RawHtmlAndUnsafeLinksNeverReachThePane)
{
    // One input carries both what must vanish and what must survive: strikethrough, a table, a
    // task item and a bare address that becomes a link.
    const QString html = MarkdownHtml::render(
        "<script>alert(1)</script>\n\n<img src=x onerror=alert(2)>\n\n[click](javascript:alert(3)) ~~old~~\n\n"
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\nhttps://example.com");
    // Looks for the opening tag and not for the word, so the harmless text of the script may still
    // appear in the output.
    EXPECT_FALSE(html.contains("<script"));
    EXPECT_FALSE(html.contains("onerror"));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_TRUE(html.contains("<del>old</del>"));
    EXPECT_TRUE(html.contains("<table>"));
    EXPECT_TRUE(html.contains("checkbox"));
    EXPECT_TRUE(html.contains("<a href=\"https://example.com\">"));

    // Only http and https go to the opener; a fragment stays in the topic; the rest do nothing.
    Links links;
    HelpMarkdownView pane(links.dependencies(), std::nullopt);
    for (const char* url : {"https://example.com/a", "http://example.com/b", "file:///etc/passwd", "javascript:alert(1)",
                            "mailto:someone@example.com", "tovan:settings", "#section"})
        pane.followLink(QUrl(url));
    // Comparing the whole list checks the order and also that the other five URLs added nothing.
    EXPECT_EQ(links.opened, (QList<QUrl>{QUrl("https://example.com/a"), QUrl("http://example.com/b")}));
}

TEST(HelpViews, PicturesComeOnlyFromTheHelpFolderOrHttps)
{
    // Each picture has a size of its own, so the size of a loaded image tells which file it came
    // from.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("help"));
    ASSERT_TRUE(QDir(root.path()).mkpath("elsewhere"));
    ASSERT_TRUE(solid(40, 20).save(root.filePath("help/tray.png")));
    ASSERT_TRUE(solid(2000, 100).save(root.filePath("help/wide.png")));
    ASSERT_TRUE(solid(7, 7).save(root.filePath("elsewhere/other.png")));
    // The closing slash marks the base as a folder; without it, resolving a relative name would
    // replace "help" itself.
    const QUrl base = QUrl::fromLocalFile(root.filePath("help") + '/');

    // By file name in the help folder, whatever the path says.
    for (const QString& url : {QString("tray.png"), QString("images/tray.png"), QString("../../tray.png"),
                               QUrl::fromLocalFile(root.filePath("elsewhere/tray.png")).toString()}) {
        // The last of the four paths names a file that does not exist in "elsewhere", yet it
        // yields the 40 by 20 picture: the file name is looked up in the help folder and the rest
        // of the path is ignored.
        const std::optional<QImage> image = BundleImageProvider::localImage(QUrl(url), base);
        ASSERT_TRUE(image) << url.toStdString();
        EXPECT_EQ(image->size(), QSize(40, 20));
    }
    // This file does exist, but not in the help folder, so an empty result shows that the path
    // outside was not read.
    EXPECT_FALSE(BundleImageProvider::localImage(QUrl::fromLocalFile(root.filePath("elsewhere/other.png")), base));
    // The help folder has a tray.png, but a web address must not fall back to it by name.
    EXPECT_FALSE(BundleImageProvider::localImage(QUrl("https://example.com/tray.png"), base));
    EXPECT_FALSE(BundleImageProvider::localImage(QUrl("tray.png"), std::nullopt));
    EXPECT_TRUE(BundleImageProvider::isRemote(QUrl("https://example.com/a.png")));
    EXPECT_FALSE(BundleImageProvider::isRemote(QUrl("http://example.com/a.png")));

    // In the pane: a local picture is fitted to the width, never enlarged; only https is fetched.
    Links links;
    HelpMarkdownView pane(links.dependencies(), base);
    pane.resize(500, 400);
    pane.show();
    pane.setMarkdown("![small](tray.png) ![wide](wide.png)\n\n![plain](http://example.com/p.png) "
                     "![remote](https://example.com/r.png)");
    // The fetch is expected to be asked for within setMarkdown, as no event loop runs in between.
    // The http picture must not be in the list.
    EXPECT_EQ(links.fetched, QList<QUrl>{QUrl("https://example.com/r.png")});
    // A picture's laid-out width is kept in the character format of its fragment, and the format's
    // name is the source as the Markdown wrote it.
    QMap<QString, qreal> widths;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
                widths[format.name()] = format.width();
            }
        }
    }
    EXPECT_EQ(widths.value("tray.png"), 40);
    // A missing key reads as 0, which would pass the upper bound below, so this lower bound also
    // proves that the picture was laid out.
    EXPECT_GT(widths.value("wide.png"), 100);
    EXPECT_LT(widths.value("wide.png"), 500);

    // The fetched picture is laid in when it arrives.
    ASSERT_TRUE(links.deliver);
    // Calling an empty std::function throws, hence the assertion before it.
    links.deliver(solid(30, 30));
    EXPECT_FALSE(pane.document()->resource(QTextDocument::ImageResource, QUrl("https://example.com/r.png")).isNull());
}
