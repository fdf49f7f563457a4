// The history row as a model: which parts, texts, symbols and states each kind of item shows in
// each density, measured without painting.
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "RowTestSupport.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <functional>

using Part = RowLayout::Part;
using RowFileState = ClipboardItemRow::RowFileState;
using rowtest::makeItem;
using rowtest::makeRow;

namespace {

// Gathering into a set drops order and repeats: a row with three metaText elements yields one
// metaText. That suits the presence checks, while tests that depend on order or number read
// layout.elements or all() instead.
QSet<Part> partsOf(const RowLayout& layout)
{
    QSet<Part> parts;
    for (const RowLayout::Element& element : layout.elements)
        parts.insert(element.part);
    return parts;
}

// The metadata line as read: texts, dots and "[pin]"/"[pill:…]" in order.
QStringList metadataLine(const RowLayout& layout)
{
    // The line is built in the order of layout.elements, so a comparison with the result checks
    // the order of the parts as well as their texts. A pinned text row comes out as "[pin]",
    // "Text", "•" and the date.
    QStringList line;
    for (const RowLayout::Element& element : layout.elements) {
        // The pin has no text to compare, so a fixed marker stands in for it. The pill's text goes
        // inside a marker, which keeps it distinct from an ordinary metaText with the same words.
        // Every other part, such as the icon or the badge, is skipped.
        switch (element.part) {
        case Part::pin: line.append(QStringLiteral("[pin]")); break;
        case Part::metaText:
        case Part::metaDot: line.append(element.text()); break;
        case Part::statePill: line.append(QStringLiteral("[pill:%1]").arg(element.text())); break;
        default: break;
        }
    }
    return line;
}

// A colour's opacity, to compare with a fraction.
#define EXPECT_ALPHA(color, fraction) EXPECT_NEAR((color).alphaF(), (fraction), 0.005)

// A placeholder for the date, which depends on the item and so can't be written into a table.
// MetadataLines swaps it for the item's own formatted date just before comparing.
const QString kDate = QStringLiteral("<date>");

} // namespace

// Each row is built, altered by its setup function and only then laid out, so setup can stand in
// for work that has already finished, such as a decoded thumbnail or a described file.
TEST(RowLayoutModel, PartsOfEveryKindInEveryDensity)
{
    // All parts in `present` must appear and no part in `absent` may. A part named in neither set
    // is left unchecked, so a new kind of part doesn't break the cases here until it is added to
    // one of them.
    struct Case {
        const char* name;
        ContentType type;
        QString content;
        PanelDensity density;
        std::function<void(ClipboardItemRow&)> setup;
        QString icon;
        QSet<Part> present;
        QSet<Part> absent;
    };
    // The full and compact layouts share a preview with a metadata line below it, where list
    // density has a single label. Adding these sets to others with + forms a union.
    const QSet<Part> standardOnly{Part::previewText, Part::metaText, Part::metaDot};
    const QSet<Part> listOnly{Part::label};
    const auto none = [](ClipboardItemRow&) {};
    // Returns a setup function that holds its own copy of `state`, so it stays valid after
    // withFile has returned. It fills in the file description by hand, and only the state differs
    // between the cases using it.
    const auto withFile = [](RowFileState state) {
        return [state](ClipboardItemRow& row) {
            row.item->setFileURL(QStringLiteral("/home/ana/Reports/q3.pdf"));
            row.fileInfo = ClipboardItemRow::FileRowInfo{QStringLiteral("doc"), QStringLiteral("PDF document"),
                                                         QStringLiteral("1.2 MB"), state};
        };
    };
    // The selection part is expected on rows that aren't selected too: it is in the layout either
    // way, and BadgeChipsSelectionAndHover shows that its fill is then fully transparent. For an
    // image without a thumbnail, a placeholder symbol takes the picture's place.
    const Case cases[] = {
        {"text", ContentType::text, "Dear Ms. Alvarez,", PanelDensity::full, none, "doc.text",
         standardOnly + QSet<Part>{Part::icon, Part::badge, Part::selection}, listOnly + QSet<Part>{Part::linkCard, Part::thumbnail}},
        {"text compact", ContentType::text, "Dear Ms. Alvarez,", PanelDensity::compact, none, "doc.text", standardOnly, listOnly},
        {"text list", ContentType::text, "Dear Ms. Alvarez,", PanelDensity::list, none, "doc.text",
         listOnly + QSet<Part>{Part::icon, Part::badge, Part::selection}, standardOnly + QSet<Part>{Part::chip, Part::hoverHint}},
        {"code", ContentType::code, "let x = 1;", PanelDensity::full, none, "chevron.left.forwardslash.chevron.right",
         standardOnly, {}},
        {"email", ContentType::email, "ana@example.org", PanelDensity::compact, none, "envelope", standardOnly, {}},
        {"phone", ContentType::phone, "+1 555 0100", PanelDensity::list, none, "phone", listOnly, {}},
        {"colour", ContentType::color, "#3A7BD5", PanelDensity::full, none, "paintpalette", standardOnly, {}},
        {"link", ContentType::url, "https://example.org", PanelDensity::full,
         [](ClipboardItemRow& row) { row.linkCard = LinkPreviewView(row.item->content()); }, "link",
         standardOnly + QSet<Part>{Part::linkCard, Part::cardSpinner, Part::cardText}, {}},
        {"link list", ContentType::url, "https://example.org", PanelDensity::list,
         [](ClipboardItemRow& row) { row.linkCard = LinkPreviewView(row.item->content()); }, "link", listOnly,
         {Part::linkCard}},
        {"image decoded", ContentType::image, "", PanelDensity::full,
         [](ClipboardItemRow& row) { row.thumbnailSize = QSizeF(640, 480); }, "photo", {Part::thumbnail},
         {Part::placeholderSymbol, Part::previewText}},
        {"image not decoded yet", ContentType::image, "", PanelDensity::full, none, "photo",
         {Part::placeholderSymbol, Part::placeholderText}, {Part::thumbnail, Part::statePill}},
        {"image file missing", ContentType::image, "", PanelDensity::compact,
         [](ClipboardItemRow& row) { row.imageState = RowFileState::missing; }, "photo",
         {Part::placeholderSymbol, Part::statePill}, {Part::thumbnail}},
        {"image list", ContentType::image, "", PanelDensity::list,
         [](ClipboardItemRow& row) { row.thumbnailSize = QSizeF(640, 480); }, "photo", listOnly, {Part::thumbnail}},
        {"file", ContentType::file, "", PanelDensity::full, withFile(RowFileState::ok), "doc", standardOnly,
         {Part::statePill}},
        {"file missing", ContentType::file, "", PanelDensity::full, withFile(RowFileState::missing), "doc",
         {Part::statePill}, {}},
        {"file offline list", ContentType::file, "", PanelDensity::list, withFile(RowFileState::volumeOffline), "doc",
         {Part::stateCue, Part::label}, {Part::statePill}},
        {"file not described yet", ContentType::file, "", PanelDensity::full,
         [](ClipboardItemRow& row) { row.item->setFileURL(QStringLiteral("/tmp/archive.tar.gz")); }, "doc.zipper", {},
         {Part::statePill}},
    };
    for (const Case& c : cases) {
        ClipboardItemRow row = makeRow(makeItem(c.type, c.content), c.density);
        c.setup(row);
        const RowLayout layout = row.layout(420);
        const QSet<Part> parts = partsOf(layout);
        // This is a subset test, so an empty `present` set always passes. The file that is not
        // described yet relies on that: its icon, guessed from the .tar.gz name, and the lack of a
        // pill are what its case pins down.
        EXPECT_TRUE(parts.contains(c.present)) << c.name;
        EXPECT_FALSE(parts.intersects(c.absent)) << c.name;
        // Stops the test when there is no icon, because the next lines dereference the pointer
        // that find() returns.
        ASSERT_TRUE(layout.find(Part::icon)) << c.name;
        EXPECT_EQ(layout.find(Part::icon)->symbol, c.icon) << c.name;
        EXPECT_EQ(layout.find(Part::icon)->color, row.contentColor()) << c.name;
        // A row whose file is missing or whose volume is offline has its icon dimmed to 0.4. This
        // holds for files and images alike, as both report through rowFileState().
        EXPECT_EQ(layout.find(Part::icon)->opacity, row.rowFileState() == RowFileState::ok ? 1.0 : 0.4) << c.name;
        EXPECT_EQ(layout.size.width(), 420) << c.name;
        // Each rectangle is shrunk by half a unit per side before the check, so rounding at the
        // edges is tolerated: one reaching from -0.4 to 420.4 becomes 0.1 to 419.9 and passes.
        // Elements that carry a clip may be larger than the row.
        for (const RowLayout::Element& element : layout.elements)
            EXPECT_TRUE(QRectF(QPointF(0, 0), layout.size).contains(element.rect.adjusted(0.5, 0.5, -0.5, -0.5)) ||
                        element.clip)
                << c.name << ": part " << int(element.part) << " outside the row";
    }
}

TEST(RowLayoutModel, PreviewTextsAndLabels)
{
    // A case uses only one of its last two fields, depending on its density: the label in list
    // density, the line count in the other two.
    struct Case {
        QString content;
        PanelDensity density;
        QString label;        // list density
        // Compared for equality, so this is the exact number of lines expected for the content at
        // a width of 420.
        int maxPreviewLines;  // standard densities
    };
    const QString longLine = QString(200, u'x');
    // The label is the first line with visible content, trimmed at both ends. Trimming covers
    // Unicode spaces too, here an em space and a no-break space, and content of spaces alone gives
    // an empty label. A line of 200 characters becomes 150 plus three dots, 153 in all.
    const Case cases[] = {
        {"\n  hello  \nworld", PanelDensity::list, "hello", 0},
        {"\t\u2003indented\u00a0 ", PanelDensity::list, "indented", 0},
        {"\r\n\r\nafter blank lines", PanelDensity::list, "after blank lines", 0},
        {"   ", PanelDensity::list, "", 0},
        {longLine, PanelDensity::list, QString(150, u'x') + "...", 0},
        {"one\ntwo\nthree\nfour\nfive", PanelDensity::full, {}, 3},
        {"one\ntwo\nthree\nfour\nfive", PanelDensity::compact, {}, 2},
        {"short", PanelDensity::full, {}, 1},
    };
    for (const Case& c : cases) {
        ClipboardItemRow row = makeRow(makeItem(ContentType::text, c.content), c.density);
        const RowLayout layout = row.layout(420);
        if (c.density == PanelDensity::list) {
            EXPECT_EQ(row.listLabel(), c.label) << c.content.toStdString();
        } else {
            const RowLayout::Element* preview = layout.find(Part::previewText);
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->lines.size(), c.maxPreviewLines) << c.content.toStdString();
            // The cases expecting more than one line are those with five lines of content, cut to
            // 3 in full and 2 in compact density, so their last line must show the cut. The
            // single-line case is complete and has no ellipsis to look for.
            if (c.maxPreviewLines > 1) {
                EXPECT_TRUE(preview->lines.last().endsWith(u'…')) << "cut text ends in an ellipsis";
            }
        }
    }
    // A 200-character line is previewed as its first 150 characters and "...".
    ClipboardItemRow wide = makeRow(makeItem(ContentType::text, longLine));
    // This cut is by character count and leaves three separate dots, unlike the cut by number of
    // lines, which ends in the single character "…". Anything after the dots is left unchecked.
    EXPECT_TRUE(wide.layout(2000).find(Part::previewText)->text().startsWith(QString(150, u'x') + "..."));

    // Code is set in the fixed-pitch face in both layouts, everything else is not.
    for (const PanelDensity density : allPanelDensities) {
        // List density has no previewText and the other two have no label, so the part to inspect
        // must follow the density; asking for the wrong one would give a null pointer to
        // dereference below.
        const Part part = density == PanelDensity::list ? Part::label : Part::previewText;
        const RowLayout code = makeRow(makeItem(ContentType::code, "int x;"), density).layout(420);
        const RowLayout text = makeRow(makeItem(ContentType::text, "int x;"), density).layout(420);
        // QFontInfo describes the font the system actually matched, not the one requested. The
        // check therefore also needs a fixed-pitch face to be available on the machine running the
        // tests.
        EXPECT_TRUE(QFontInfo(code.find(part)->font).fixedPitch());
        EXPECT_FALSE(QFontInfo(text.find(part)->font).fixedPitch());
    }
}

TEST(RowLayoutModel, ImagesFilesAndTheirLabels)
{
    struct LabelCase {
        std::optional<QString> dims;
        std::optional<QString> source;
        QString label;
    };
    // Parts are joined by " · ", and one that is absent or empty takes its separator with it. The
    // third case has a source that is set but empty, and its label ends after the size instead of
    // in a dangling dot.
    const LabelCase labels[] = {
        {QStringLiteral("640×480"), QStringLiteral("Preview"), QStringLiteral("Image · 640×480 · Preview")},
        {std::nullopt, std::nullopt, QStringLiteral("Image")},
        {QStringLiteral("640×480"), QString(), QStringLiteral("Image · 640×480")},
        {std::nullopt, QStringLiteral("Preview"), QStringLiteral("Image · Preview")},
    };
    for (const LabelCase& c : labels) {
        auto item = makeItem(ContentType::image);
        item->setSourceApp(c.source);
        ClipboardItemRow row = makeRow(item, PanelDensity::list);
        row.imageDims = c.dims;
        EXPECT_EQ(row.listLabel(), c.label);
        // The label must also reach the layout uncut, which a width of 600 leaves room for.
        EXPECT_EQ(row.layout(600).find(Part::label)->text(), c.label);
    }

    // The height keeps the picture's proportions at the given width, up to a limit. A 400 by 100
    // picture at width 300 needs 300 × 100 / 400 = 75, below the limit of 150. A 100 by 400 one
    // would need 1200 and is held at 150.
    EXPECT_EQ(ClipboardItemRow::thumbnailHeight({400, 100}, 150, 300), 75);
    EXPECT_EQ(ClipboardItemRow::thumbnailHeight({100, 400}, 150, 300), 150);
    EXPECT_EQ(ClipboardItemRow::thumbnailHeight({0, 0}, 150, 300), 150) << "sides below 1 count as 1";
    // The width left for the picture in a row of the given width. 476 gives 400, which is 76 less;
    // taking 76 from 120 would leave 44, yet the result must be 60.
    EXPECT_EQ(ClipboardItemRow::imageWidthFor(120), 60);
    EXPECT_EQ(ClipboardItemRow::imageWidthFor(476), 400);
    ClipboardItemRow image = makeRow(makeItem(ContentType::image));
    image.thumbnailSize = QSizeF(400, 100);
    // The thumbnail's height follows imageWidth and not the width passed to layout(): 300 × 100 /
    // 400 = 75, where 420 would give 105.
    image.imageWidth = 300;
    EXPECT_EQ(image.layout(420).find(Part::thumbnail)->rect.height(), 75);

    // File names are cut in the middle, on one line; the list label is the display name.
    auto file = makeItem(ContentType::file);
    file->setFileURL(QStringLiteral("/home/ana/Documents/A very long report name that does not fit anywhere.pdf"));
    const RowLayout standard = makeRow(file).layout(260);
    // The cut falls in the middle so that the extension stays readable. The ellipsis proves that
    // the name was really shortened at a width of 260.
    ASSERT_EQ(standard.find(Part::previewText)->lines.size(), 1);
    EXPECT_TRUE(standard.find(Part::previewText)->text().endsWith(".pdf"));
    EXPECT_TRUE(standard.find(Part::previewText)->text().contains(u'…'));
    // listLabel() takes no width, so it returns the whole last component of the path. Any cutting
    // is left to layout().
    EXPECT_EQ(makeRow(file, PanelDensity::list).listLabel(), "A very long report name that does not fit anywhere.pdf");
}

TEST(RowLayoutModel, MetadataLines)
{
    // Builds a file row with a hand-made description. `withDetail` decides whether a size is
    // known, so that a size dropped because of the state can be told apart from one that was never
    // there.
    const auto describedFile = [](RowFileState state, bool withDetail) {
        auto item = makeItem(ContentType::file);
        item->setFileURL(QStringLiteral("/home/ana/q3.pdf"));
        ClipboardItemRow row = makeRow(item);
        row.fileInfo = ClipboardItemRow::FileRowInfo{QStringLiteral("doc"), QStringLiteral("PDF document"),
                                                     withDetail ? std::optional(QStringLiteral("1.2 MB")) : std::nullopt, state};
        return row;
    };
    struct Case {
        const char* name;
        // The row is built inside the loop, one case at a time. Builders that use describedFile
        // hold it by reference, which works because it lives until the end of the test.
        std::function<ClipboardItemRow()> make;
        QStringList line; // kDate stands for the date text
    };
    // The missing and offline cases pass a size of 1.2 MB and expect it to vanish from the line: a
    // file that can't be reached shows its kind, the date and then the pill.
    const Case cases[] = {
        {"text", [] { return makeRow(makeItem(ContentType::text, "hi")); }, {"Text", "•", kDate}},
        {"pinned link from an app",
         [] {
             auto item = makeItem(ContentType::url, "https://example.org");
             item->setIsPinned(true);
             item->setSourceApp(QStringLiteral("Firefox"));
             return makeRow(item);
         },
         {"[pin]", "URL", "•", kDate, "•", "Firefox"}},
        {"empty source still shown",
         [] {
             // A source that is set but empty still adds its dot and an empty text. The list label
             // of an image treats the same value differently and leaves it out.
             auto item = makeItem(ContentType::email, "a@b.org");
             item->setSourceApp(QString());
             return makeRow(item);
         },
         {"Email", "•", kDate, "•", ""}},
        {"file", [&] { return describedFile(RowFileState::ok, true); }, {"PDF document", "•", "1.2 MB", "•", kDate}},
        {"file without size", [&] { return describedFile(RowFileState::ok, false); }, {"PDF document", "•", kDate}},
        {"file missing", [&] { return describedFile(RowFileState::missing, true); },
         {"PDF document", "•", kDate, "[pill:Moved or deleted]"}},
        {"file offline", [&] { return describedFile(RowFileState::volumeOffline, true); },
         {"PDF document", "•", kDate, "[pill:Drive not connected]"}},
        {"file not described yet",
         [] {
             // No description has been set here, so the kind falls back to "File" and there is no
             // size.
             auto item = makeItem(ContentType::file);
             item->setFileURL(QStringLiteral("/home/ana/q3.pdf"));
             return makeRow(item);
         },
         {"File", "•", kDate}},
    };
    for (const Case& c : cases) {
        const ClipboardItemRow row = c.make();
        // The cases are const, so the placeholder is replaced in a copy.
        QStringList expected = c.line;
        // Non-file rows show the clock date, file rows the relative one.
        expected.replaceInStrings(kDate, row.contentType() == ContentType::file ? row.item->formattedDate()
                                                                                  : row.item->formattedDateTime());
        // At this width no text is shortened, so the whole strings can be compared.
        const RowLayout layout = row.layout(2000);
        EXPECT_EQ(metadataLine(layout), expected) << c.name;
        // Only the pinned case gets in here. A pin that is wrongly present or absent is already
        // caught by the "[pin]" marker in the comparison above.
        if (const RowLayout::Element* pin = layout.find(Part::pin)) {
            EXPECT_EQ(pin->color, Theme::system().warning.resolved(false));
        }
    }
    // Pills take the theme's warning or secondary colour on a 16 % fill.
    const RowLayout missing = describedFile(RowFileState::missing, true).layout(600);
    EXPECT_EQ(missing.find(Part::statePill)->symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(missing.find(Part::statePill)->color, Theme::system().warning.resolved(false));
    // The 16 % is applied on top of the colour's own opacity, so the expected value is a product
    // and holds for a translucent theme colour as well.
    EXPECT_NEAR(missing.find(Part::statePill)->fill.alphaF(), Theme::system().warning.resolved(false).alphaF() * 0.16, 0.01);
    const RowLayout offline = describedFile(RowFileState::volumeOffline, true).layout(600);
    EXPECT_EQ(offline.find(Part::statePill)->symbol, "externaldrive.fill");

    // A narrow row keeps the line on one line: texts are cut, the date last.
    auto item = makeItem(ContentType::text, "hi");
    item->setSourceApp(QStringLiteral("An application with a very long name indeed"));
    const RowLayout narrow = makeRow(item).layout(220);
    // The three texts are the kind, the date and the source, in that order. The source gives up
    // its end first, and at this width that is enough to keep the date whole.
    const auto texts = narrow.all(Part::metaText);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[2]->text().endsWith(u'…'));
    EXPECT_EQ(texts[1]->text(), item->formattedDateTime());
    // Tracks the right edge of the last text or dot. Each one must start at or after that edge,
    // which proves that they run left to right without overlapping; the 0.01 absorbs
    // floating-point error.
    qreal right = 0;
    for (const RowLayout::Element& element : narrow.elements)
        if (element.part == Part::metaText || element.part == Part::metaDot) {
            EXPECT_GE(element.rect.left(), right - 0.01);
            right = element.rect.right();
        }
    // The line must end 10 units before the row's right edge, at 210, with half a unit allowed for
    // rounding.
    EXPECT_LE(right, 220 - 10 + 0.5);

    // In list density the pin and the file cue follow the label.
    auto pinnedFile = makeItem(ContentType::file);
    pinnedFile->setIsPinned(true);
    ClipboardItemRow list = makeRow(pinnedFile, PanelDensity::list);
    list.fileInfo = ClipboardItemRow::FileRowInfo{"doc", "File", std::nullopt, RowFileState::missing};
    const RowLayout listLayout = list.layout(420);
    // Both parts must exist before their rectangles are compared. The order is label, pin, cue,
    // and the strict comparisons demand a gap between neighbours.
    ASSERT_TRUE(listLayout.find(Part::pin) && listLayout.find(Part::stateCue));
    EXPECT_GT(listLayout.find(Part::pin)->rect.left(), listLayout.find(Part::label)->rect.right());
    EXPECT_GT(listLayout.find(Part::stateCue)->rect.left(), listLayout.find(Part::pin)->rect.right());
    EXPECT_EQ(listLayout.find(Part::stateCue)->symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(listLayout.find(Part::icon)->opacity, 0.4);
}

TEST(RowLayoutModel, BadgeChipsSelectionAndHover)
{
    // The item has to be in a store, because tag chips appear only for stored items; the end of
    // the test removes it to show that.
    rowtest::TestStore store;
    auto item = store.insert(makeItem(ContentType::text, "tagged"));
    item->setTags({QStringLiteral("Work"), QStringLiteral("draft")});

    for (const PanelDensity density : allPanelDensities) {
        ClipboardItemRow row = makeRow(item, density);
        // The badge digit is clamped to 1…9 and only fades; nothing else moves.
        for (const auto& [number, text] : {std::pair{0, "1"}, {-3, "1"}, {4, "4"}, {12, "9"}}) {
            row.rowNumber = number;
            EXPECT_EQ(row.layout(420).find(Part::badge)->text(), text);
        }
        // Two layouts of the same row that differ only in this flag. A hidden badge stays in the
        // layout at opacity 0, so toggling row numbers can't shift the other parts.
        row.showRowNumber = false;
        const RowLayout hidden = row.layout(420);
        row.showRowNumber = true;
        const RowLayout shown = row.layout(420);
        EXPECT_EQ(hidden.find(Part::badge)->opacity, 0);
        EXPECT_EQ(shown.find(Part::badge)->opacity, 1);
        // Equal counts are required before the loop, which reads both lists with the same index.
        ASSERT_EQ(hidden.elements.size(), shown.elements.size());
        for (qsizetype i = 0; i < shown.elements.size(); ++i)
            EXPECT_EQ(hidden.elements[i].rect, shown.elements[i].rect);

        // Selection: an accent fill and a 2-point border inside the same rounded rectangle.
        row.isSelected = true;
        // The row stays selected for the hover checks further down, so each comparison there is
        // between two selected layouts.
        const RowLayout selected = row.layout(420);
        const RowLayout::Element* decoration = selected.find(Part::selection);
        EXPECT_ALPHA(decoration->fill, 0.16);
        EXPECT_EQ(decoration->strokeWidth, 2);
        EXPECT_EQ(decoration->radius, 6);
        EXPECT_EQ(decoration->stroke, Theme::system().accent.resolved(false));
        EXPECT_EQ(selected.size, shown.size);
        // An unselected row keeps its selection element with a fully transparent fill instead of
        // leaving it out.
        EXPECT_EQ(shown.find(Part::selection)->fill.alpha(), 0);

        // The hover hint: standard layouts only, while single-click paste is on and hovered.
        row.appearance.singleClickToPaste = true;
        // Single-click paste is on for both layouts, so hovering is the only difference between
        // them.
        row.isHovered = false;
        const RowLayout resting = row.layout(420);
        row.isHovered = true;
        const RowLayout hovered = row.layout(420);
        EXPECT_FALSE(resting.find(Part::hoverHint));
        EXPECT_EQ(bool(hovered.find(Part::hoverHint)), density != PanelDensity::list);
        EXPECT_EQ(resting.size, hovered.size) << "the hint never re-wraps the row";
        if (density != PanelDensity::list) {
            EXPECT_EQ(hovered.find(Part::hoverHint)->text(), "Paste");
        }
    }

    // Chips: one per tag in stored order; a tag is active whatever its case.
    ClipboardItemRow row = makeRow(item);
    // The filter holds "work" while the item stores "Work". They match regardless of case, and the
    // chip keeps the stored spelling in its text and tool tip.
    row.activeTags = {QStringLiteral("work")};
    const RowLayout layout = row.layout(420);
    const auto chips = layout.all(Part::chip);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->tag, "Work");
    EXPECT_TRUE(chips[0]->active);
    EXPECT_EQ(chips[0]->symbol, "checkmark");
    EXPECT_EQ(chips[0]->stroke, Theme::system().accent.resolved(false));
    EXPECT_EQ(chips[0]->color, Theme::system().accent.resolved(false));
    // The tool tip names what a click would do: an active chip offers to remove its filter, an
    // inactive one to apply it.
    EXPECT_EQ(chips[0]->toolTip, "Remove #Work filter");
    EXPECT_FALSE(chips[1]->active);
    EXPECT_TRUE(chips[1]->symbol.isEmpty());
    EXPECT_EQ(chips[1]->color, Theme::system().textPrimary.resolved(false));
    EXPECT_EQ(chips[1]->toolTip, "Filter by #draft");
    EXPECT_ALPHA(chips[1]->fill, 0.20);
    EXPECT_ALPHA(layout.find(Part::badge)->fill, 0.16);

    // Glass themes fill stronger; the bare-digit badge has no fill.
    row.theme = &Theme::vapor();
    row.appearance.badgeStyle = RowNumberBadgeStyle::chip;
    row.isSelected = true;
    const RowLayout glass = row.layout(420);
    // The accent may be translucent itself, so the expected fills are fractions of its opacity and
    // not absolute values. The fractions are 0.24 for the chip and 0.22 for badge and selection,
    // where the system theme's badge and selection have 0.16.
    const qreal glassAccent = Theme::vapor().accent.resolved(false).alphaF();
    EXPECT_NEAR(glass.find(Part::chip)->fill.alphaF(), glassAccent * 0.24, 0.01);
    EXPECT_NEAR(glass.find(Part::badge)->fill.alphaF(), glassAccent * 0.22, 0.01);
    EXPECT_NEAR(glass.find(Part::selection)->fill.alphaF(), glassAccent * 0.22, 0.01);
    row.appearance.badgeStyle = RowNumberBadgeStyle::bareDigit;
    EXPECT_EQ(row.layout(420).find(Part::badge)->fill.alpha(), 0);
    for (const QString& stored : {QStringLiteral("chip"), QStringLiteral("BareDigit"), QString(), QStringLiteral("x")})
        EXPECT_EQ(rowNumberBadgeStyleOrChip(stored), RowNumberBadgeStyle::chip);
    // Stored names must match exactly, case included: "bareDigit" is recognised, while
    // "BareDigit", an empty text or an unknown one gives the chip style.
    EXPECT_EQ(rowNumberBadgeStyleOrChip(u"bareDigit"), RowNumberBadgeStyle::bareDigit);
    // The same rule applies to densities: "list" is recognised, but "List" and an empty text fall
    // back to full.
    for (const auto& [stored, density] : {std::pair{"compact", PanelDensity::compact}, {"list", PanelDensity::list},
                                          {"full", PanelDensity::full}, {"List", PanelDensity::full}, {"", PanelDensity::full}})
        EXPECT_EQ(panelDensityOrFull(QString::fromLatin1(stored)), density) << stored;

    // No chips for an item without tags, nor for one deleted from the store.
    EXPECT_FALSE(makeRow(store.insert(makeItem(ContentType::text, "plain"))).layout(420).find(Part::chip));
    // The test still holds a shared pointer, so the item stays usable after its removal. The same
    // item showed two chips before and must show none now.
    store.context().remove(item);
    EXPECT_FALSE(makeRow(item).layout(420).find(Part::chip));
    EXPECT_FALSE(makeRow(makeItem(ContentType::text, "never stored")).showsTagChips());
}

TEST(RowLayoutModel, ColoursComeFromTheTheme)
{
    // Runs through each theme, light and dark, with each content type, so a colour that bypasses
    // the theme or ignores the dark flag shows up as a mismatch.
    for (const Theme& theme : Theme::all()) {
        for (const bool dark : {false, true}) {
            for (const ContentType type : allContentTypes) {
                ClipboardItemRow row = makeRow(makeItem(type, "x"));
                // The row holds a plain pointer to the theme. It is destroyed at the end of each
                // pass, so it doesn't outlive the theme it points to.
                row.theme = &theme;
                row.dark = dark;
                EXPECT_EQ(row.contentColor(), theme.typeColors.value(type).resolved(dark)) << theme.id.toStdString();
            }
        }
    }
    // A stored type name that names no case behaves as text.
    auto odd = makeItem(ContentType::text, "odd");
    // Writes the stored name directly, past the ContentType enum, as a value from a saved history
    // could be. Icon and colour must both fall back to those of text.
    odd->setContentTypeRaw(QStringLiteral("hologram"));
    EXPECT_EQ(makeRow(odd).contentIcon(), "doc.text");
    EXPECT_EQ(makeRow(odd).contentColor(), Theme::system().typeColors.value(ContentType::text).resolved(false));
}

TEST(RowAppearance, ReadsEachSettingFromItsKey)
{
    QTemporaryDir dir;
    // The folder is new, so there is no settings file yet and the first read finds no keys.
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(RowAppearance::read(defaults), RowAppearance()) << "nothing stored: the defaults";

    // The keys are spelled out because they must match the ones read() looks up. List density and
    // the bare digit both differ from the defaults, so a mismatched key would leave the default in
    // place and fail the comparison.
    defaults.set(QStringLiteral("panelDensity"), QStringLiteral("list"));
    defaults.set(QStringLiteral("singleClickToPaste"), true);
    defaults.set(QStringLiteral("alwaysShowRowNumbers"), true);
    defaults.set(QStringLiteral("rowNumberBadgeStyle"), QStringLiteral("bareDigit"));
    // The extra parentheses stop the preprocessor from treating the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ(RowAppearance::read(defaults), (RowAppearance{.density = PanelDensity::list,
                                                            .singleClickToPaste = true,
                                                            .alwaysShowRowNumbers = true,
                                                            .badgeStyle = RowNumberBadgeStyle::bareDigit}));

    // Texts another version stored read as the defaults.
    defaults.set(QStringLiteral("panelDensity"), QStringLiteral("roomy"));
    defaults.set(QStringLiteral("rowNumberBadgeStyle"), QStringLiteral("BareDigit"));
    // The two switches set earlier are still stored as true, so the result isn't a default
    // RowAppearance as a whole; the two fields with unknown texts are compared one by one.
    const RowAppearance odd = RowAppearance::read(defaults);
    EXPECT_EQ(odd.density, PanelDensity::full);
    EXPECT_EQ(odd.badgeStyle, RowNumberBadgeStyle::chip);
}
