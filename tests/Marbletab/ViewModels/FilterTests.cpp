// The filter pipeline: mirrors of the services, the surface path and the everywhere search.
#include "ViewModelTestSupport.h"

#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/ViewModels/HistoryOrder.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Platform/ObjectStore/FieldValue.h"
#include "support/ThreadPoolGate.h"
#include "support/WaitUntil.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using VM = ClipboardViewModel;

namespace {

// Section ids in the order shown, so one comparison checks both which sections there are and how
// they are arranged.
QStringList sectionIDs(const std::vector<SearchSection>& sections)
{
    QStringList ids;
    for (const auto& section : sections)
        ids.append(section.id);
    return ids;
}

// The titles are compared apart from the ids, because they carry the place's name and the marker
// in front of it.
QStringList sectionTitles(const std::vector<SearchSection>& sections)
{
    QStringList titles;
    for (const auto& section : sections)
        titles.append(section.title);
    return titles;
}

// The copy times the view model publishes with its list must be those of the listed items.
std::vector<qint64> copyTimes(const VM::ItemList& items)
{
    std::vector<qint64> times;
    for (const auto& item : items)
        times.push_back(item->timestamp().toMSecsSinceEpoch());
    // One time for each row, in row order: an item listed in two sections contributes its time
    // twice.
    return times;
}

// Spells a group's section id the way the pipeline does. History has the bare id "history", and
// the prefixes keep groups and smart lists apart.
QString groupID(const QUuid& id)
{
    return QStringLiteral("group-") + platform::uuidText(id);
}

QString listID(const QUuid& id)
{
    return QStringLiteral("list-") + platform::uuidText(id);
}

} // namespace

TEST(FilterPipeline, ServiceStateArrivesOnALaterTurn)
{
    ViewModelFixture f;
    f.add(QStringLiteral("first"));
    // The service is in privacy mode before the view model exists, so the view model has to pick
    // up a state it saw no change to.
    f.capture.make().setPrivacyMode(true);
    // Built directly and not through the fixture's make(), after which the other tests find the
    // lists already filled.
    VM viewModel(f.dependencies());
    EXPECT_TRUE(viewModel.items().empty());
    EXPECT_TRUE(viewModel.filteredItems().empty());
    EXPECT_TRUE(viewModel.collections().empty());
    EXPECT_FALSE(viewModel.isPrivacyMode());

    // Lets the queued deliveries run; history, groups and privacy mode all arrive here.
    ViewModelFixture::settle();
    EXPECT_EQ(contents(viewModel.filteredItems()), QStringList{"first"});
    EXPECT_EQ(viewModel.collections().size(), 1u) << "the Saved group";
    EXPECT_TRUE(viewModel.isPrivacyMode());

    // The history changes after launch (a later load, a capture): the lists follow a turn later.
    f.capture.addStored(QStringLiteral("second"), f.now().addSecs(60));
    f.capture.manager->loadItems();
    // The manager has loaded the second item, but the view model still shows its old list until
    // the next turn.
    EXPECT_EQ(viewModel.filteredItems().size(), 1u);
    ViewModelFixture::settle();
    EXPECT_EQ(contents(viewModel.filteredItems()), (QStringList{"second", "first"}));
}

TEST(FilterPipeline, SurfacesListTheirMembersThroughTheTypeFilter)
{
    ViewModelFixture f;
    f.capture.frontmost = QStringLiteral("Editor");
    f.add(QStringLiteral("plain"), ContentType::text, 10)->setSourceApp(QStringLiteral("Editor"));
    f.add(QStringLiteral("link"), ContentType::url, 20);
    auto saved = f.add(QStringLiteral("saved"), ContentType::text, 30);
    auto odd = f.add(QStringLiteral("odd type"), ContentType::text, 40);
    // A type name outside the known ones. Such an item must not vanish: the cases expect it under
    // all and under text.
    odd->setContentTypeRaw(QStringLiteral("gif"));
    f.add(QStringLiteral("picture"), ContentType::image, 50);
    auto& vm = f.make();
    // Filing the item takes it out of History, so the history rows below do not include it.
    f.file(saved);
    // The order given here is odd, then saved, the opposite of what the group is expected to list.
    auto named = f.addGroup(QStringLiteral("Work"), {odd->id(), saved->id()});
    // With no criteria, "all" holds for every item and "any" for none. The first list therefore
    // shows everything, the saved item included, and the second stays empty.
    auto everything = f.addSmartList(QStringLiteral("All"), {}, SmartMatchMode::all);
    auto nothing = f.addSmartList(QStringLiteral("Any"), {}, SmartMatchMode::any);
    // The last argument ties the list to the application in front, so without criteria it takes
    // every item from that application and nothing while none is known.
    auto currentApp = f.addSmartList(QStringLiteral("Current App"), {}, SmartMatchMode::all, true);

    // Each case picks a surface and then a type filter, and names the rows expected from the two
    // together.
    struct Case {
        const char* name;
        std::function<void()> choose;
        OverlayFilter filter;
        QStringList rows;
    };
    const Case cases[] = {
        {"history", [&] { vm.setReservoir(nullptr); }, OverlayFilter::all, {"plain", "link", "odd type", "picture"}},
        {"history, text", [&] { vm.setReservoir(nullptr); }, OverlayFilter::text, {"plain", "odd type"}},
        {"history, links", [&] { vm.setReservoir(nullptr); }, OverlayFilter::links, {"link"}},
        {"saved", [&] { vm.setReservoir(vm.savedGroup()); }, OverlayFilter::all, {"saved"}},
        {"named group, decaying order", [&] { vm.setReservoir(named); }, OverlayFilter::all, {"saved", "odd type"}},
        {"list without criteria, all", [&] { vm.setSmartList(everything); }, OverlayFilter::all,
         {"plain", "link", "saved", "odd type", "picture"}},
        {"list without criteria, any", [&] { vm.setSmartList(nothing); }, OverlayFilter::all, {}},
        {"current app, none known", [&] { vm.setSmartList(currentApp); }, OverlayFilter::all, {}},
        {"current app", [&] {
             vm.setSmartList(currentApp);
             vm.captureFrontmostContext(QStringLiteral("Editor"), std::nullopt);
         }, OverlayFilter::all, {"plain"}},
    };
    // Used items of a group come first; the named group would otherwise list "saved" after "odd type".
    f.capture.manager->recordUse({saved});
    for (const auto& c : cases) {
        // Forgets the application first, so that a case knows one only if it sets it itself.
        vm.captureFrontmostContext(std::nullopt, std::nullopt);
        c.choose();
        vm.setFilter(c.filter);
        EXPECT_EQ(contents(vm.filteredItems()), c.rows) << c.name;
        // Choosing a surface or a type is not a search, so the rows remain those of the one chosen
        // place.
        EXPECT_FALSE(vm.isSearchActive()) << c.name;
    }
}

TEST(FilterPipeline, OnlyTagsOrWordsMakeAQuery)
{
    ViewModelFixture f;
    f.add(QStringLiteral("alpha"), ContentType::text, 2);
    f.add(QStringLiteral("beta"), ContentType::text, 1)->setTags({QStringLiteral("Work")});
    auto& vm = f.make();

    // Spaces alone, or a hash sign with no word after it, leave nothing to look for: the surface
    // stays as it was, without sections.
    for (const QString& blank : {QStringLiteral("   "), QStringLiteral("#"), QStringLiteral(" # ")}) {
        vm.search(blank);
        EXPECT_FALSE(vm.isSearchActive());
        EXPECT_FALSE(vm.didWidenSearch());
        EXPECT_TRUE(vm.searchSections().empty());
        EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"beta", "alpha"}));
    }
    // The tag was stored as "Work", so tags match whatever their case.
    vm.search(QStringLiteral("#work"));
    EXPECT_TRUE(vm.isSearchActive());
    EXPECT_TRUE(vm.didWidenSearch());
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"beta"});
    // One item has the tag and the other the word, but neither has both.
    vm.search(QStringLiteral("#work alpha"));
    EXPECT_TRUE(vm.isSearchActive());
    EXPECT_TRUE(vm.filteredItems().empty()) << "tags and words both hold";
    EXPECT_TRUE(vm.searchSections().empty());
}

TEST(FilterPipeline, DeletedItemsDropOutUnlessDemoModeShowsThem)
{
    ViewModelFixture f;
    auto kept = f.add(QStringLiteral("kept"), ContentType::text, 1);
    auto& vm = f.make();
    // Made but never inserted into a context, so the store does not know it, which is also how a
    // deleted item looks to the filter.
    auto neverStored = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("demo"), ContentType::text,
                                                       f.now());
    f.capture.manager->setItems({neverStored, kept});
    ViewModelFixture::settle();
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"kept"});
    // The published times must shrink with the rows; one left over from the dropped item would
    // shift all those after it.
    EXPECT_EQ(vm.lists().copiedAt(), copyTimes(vm.filteredItems()));

    f.demoActive = true;
    // The flag alone changes nothing on screen, so a pass is run by hand.
    vm.applyFilters();
    EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"demo", "kept"}));
    EXPECT_EQ(vm.lists().copiedAt(), copyTimes(vm.filteredItems()));
}

TEST(FilterPipeline, SearchListsEveryPlaceWithTheCurrentSurfaceFirst)
{
    ViewModelFixture f;
    f.capture.frontmost = QStringLiteral("Editor");
    auto loose = f.add(QStringLiteral("report loose"), ContentType::text, 10);
    auto both = f.add(QStringLiteral("report filed twice"), ContentType::text, 20);
    auto other = f.add(QStringLiteral("other"), ContentType::text, 30);
    auto picture = f.add(QStringLiteral("report.png"), ContentType::image, 40);
    auto& vm = f.make();
    auto work = f.addGroup(QStringLiteral("Work"));
    // A group may have an empty name, and the search still has to list it; its title is checked
    // near the end.
    auto unnamed = f.addGroup(QString());
    auto empty = f.addGroup(QStringLiteral("Empty"));
    f.file(both);
    // The same item is now in Saved and in Work, so a search must show it in both places.
    f.file(both, work->id());
    f.file(other, unnamed->id());
    auto reports = f.addSmartList(QStringLiteral("Reports"),
                                  {{CriterionField::content, CriterionOp::contains, QStringLiteral("report")}});
    auto currentApp = f.addSmartList(QStringLiteral("Current"), {}, SmartMatchMode::all, true);
    // Gives the list bound to the front application a single possible member.
    loose->setSourceApp(QStringLiteral("Editor"));
    const QString saved = groupID(ClipboardCollection::savedGroupID());

    vm.search(QStringLiteral("report"));
    // The fixed order is History, Saved, the other groups, then the smart lists. Places without a
    // match get no section: the unnamed and the empty group are left out, and so is the list that
    // has no application to go by.
    EXPECT_EQ(sectionIDs(vm.searchSections()),
              (QStringList{"history", saved, groupID(work->id()), listID(reports->id())}));
    EXPECT_EQ(sectionTitles(vm.searchSections()),
              (QStringList{"History", "Saved", QStringLiteral("Saved \u25B8 Work"), QStringLiteral("Smart List \u25B8 Reports")}));
    EXPECT_EQ(vm.searchSections()[0].icon, QStringLiteral("clock"));
    EXPECT_EQ(vm.searchSections()[3].icon, QStringLiteral("star"));
    // Nothing is merged: the filed item stands in each of its places.
    EXPECT_EQ(contents(vm.filteredItems()),
              (QStringList{"report loose", "report.png", "report filed twice", "report filed twice", "report loose",
                           "report filed twice", "report.png"}));
    // Seven rows from four sections: two from History, one each from Saved and Work, three from
    // Reports. The times repeat along with the repeated items.
    EXPECT_EQ(vm.lists().copiedAt(), copyTimes(vm.filteredItems()));

    // Each case opens a surface and gives the section order a search from there must have. The
    // open surface moves to the front and the rest keep their fixed order; one without matches
    // changes nothing.
    struct Case {
        const char* name;
        std::function<void()> choose;
        QStringList ids;
    };
    const Case cases[] = {
        {"saved surface", [&] { vm.restoreSurface(vm.savedGroup()); },
         {saved, "history", groupID(work->id()), listID(reports->id())}},
        {"list surface", [&] { vm.restoreSmartList(reports); },
         {listID(reports->id()), "history", saved, groupID(work->id())}},
        {"surface without matches", [&] { vm.restoreSurface(empty); },
         {"history", saved, groupID(work->id()), listID(reports->id())}},
        {"current app without a name", [&] { vm.restoreSmartList(currentApp); },
         {"history", saved, groupID(work->id()), listID(reports->id())}},
        {"current app", [&] {
             vm.restoreSmartList(currentApp);
             vm.captureFrontmostContext(QStringLiteral("Editor"), std::nullopt);
         }, {listID(currentApp->id()), "history", saved, groupID(work->id()), listID(reports->id())}},
    };
    for (const auto& c : cases) {
        // The last case sets an application, so it is cleared before each surface is chosen.
        vm.captureFrontmostContext(std::nullopt, std::nullopt);
        c.choose();
        vm.search(QStringLiteral("report"));
        EXPECT_EQ(sectionIDs(vm.searchSections()), c.ids) << c.name;
    }
    // The last case is still in effect. Its list is named "Current", yet the section is titled for
    // what it follows and goes without the smart list prefix.
    EXPECT_EQ(vm.searchSections()[0].title, QStringLiteral("Current App"));

    vm.resetSurfaceToHistory();
    vm.search(QStringLiteral("other"));
    // The only match sits in the unnamed group, so the title ends right after the marker.
    EXPECT_EQ(sectionTitles(vm.searchSections()), QStringList{QStringLiteral("Saved \u25B8 ")});
    vm.setFilter(OverlayFilter::images);
    vm.search(QStringLiteral("report"));
    // The type filter applies inside every section: the picture remains in History and in Reports,
    // while Saved and Work, which hold only text here, drop out.
    EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"report.png", "report.png"}));
    Q_UNUSED(picture);
}

TEST(FilterPipeline, TheIndexAnswersForLongTextsInTheStoreAndTheRuleForTheRest)
{
    ViewModelFixture f;
    // Long enough to stay in the store once saved; the item holds its head.
    const QString padding = u' ' + QString(3000, u'z');
    auto answered = f.add(QStringLiteral("quarterly Report") + padding, ContentType::text, 1);
    auto unanswered = f.add(QStringLiteral("long report") + padding, ContentType::text, 2); // the index says no
    f.add(QStringLiteral("short report"), ContentType::text, 3);
    auto edited = f.add(QStringLiteral("old words") + padding, ContentType::text, 4);
    f.add(QStringLiteral("a picture"), ContentType::image, 60 * 24 * 40);
    auto& vm = f.make();
    // The rest depends on this: a text held in memory would be tested by the rule, and the index
    // would not be asked about it.
    ASSERT_FALSE(answered->isContentResident());
    QStringList needles;
    std::vector<qint64> asked;
    // Stands in for the index and records the needle and the rows it was asked about. The rows
    // come as a view belonging to the caller, so they are copied before the call returns.
    f.searchCandidates = [&](const QString& needle, std::span<const qint64> among,
                             std::vector<qint64>*) -> std::optional<platform::RowSet> {
        needles.append(needle);
        asked.assign(among.begin(), among.end());
        // As of the last save, for "report" only.
        platform::RowSet rows;
        if (needle == QLatin1String("report"))
            rows.insert(answered->persistentModelID().rowID);
        // An empty set is still an answer, namely that none of those rows match. Having no answer
        // is nullopt, tried at the end.
        return rows;
    };
    // The first two words are enough to tell the items apart and keep the padding out of failure
    // messages.
    const auto heads = [](const ClipboardViewModel::ItemList& items) {
        QStringList texts;
        for (const auto& item : items)
            texts.append(item->content().section(u' ', 0, 1));
        return texts;
    };
    const auto rowOf = [](const ClipboardManager::ItemPtr& item) { return item->persistentModelID().rowID; };

    vm.search(QStringLiteral("  report  "));
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"quarterly Report", "short report"}))
        << "the long texts by the answer, the short one by the rule";
    EXPECT_EQ(needles, QStringList{"report"});
    // The three padded items. The rows are expected in ascending order, hence the sort.
    std::vector<qint64> longRows{rowOf(answered), rowOf(unanswered), rowOf(edited)};
    std::sort(longRows.begin(), longRows.end());
    EXPECT_EQ(asked, longRows) << "only the texts kept in the store are asked about";

    // Changed since the last save: the index knows the old text, the rule decides.
    edited->setContent(QStringLiteral("new report"));
    // The edited item is now short and unsaved, so it is found although the answer still names
    // only one row.
    vm.applyFilters();
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"quarterly Report", "short report", "new report"}));

    // Cleared once for the three searches that follow, whose questions are checked together.
    needles.clear();
    vm.search(QStringLiteral("Z"));
    // Only the two texts that still have the padding contain the letter; the third padded text was
    // replaced above.
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"quarterly Report", "long report"}))
        << "a letter in a long text's head is found there";
    vm.search(QStringLiteral("image"));
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"a picture"}) << "type labels hold without the answer";
    vm.search(QStringLiteral("today"));
    // The picture is 60 * 24 * 40 minutes old, which is forty days, so it is the only item left
    // out. The long texts match by their date, so the index has nothing to add.
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"quarterly Report", "long report", "short report", "new report"}))
        << "date phrases hold without the answer";
    EXPECT_EQ(needles, QStringList{"image"}) << "asked only about long texts whose head does not decide";

    // No answer: every item is tested by the rule.
    f.searchCandidates = [](const QString&, std::span<const qint64>, std::vector<qint64>*) -> std::optional<platform::RowSet> {
        return std::nullopt;
    };
    vm.search(QStringLiteral("report"));
    // "long report" is back: without an answer its full text is tested.
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"quarterly Report", "long report", "short report", "new report"}));
}

// Typed key by key, with texts edited and new texts captured between keys (more captures than
// the facts keep room for in front): each keystroke lists what the rule matches, whether the last
// keystroke's verdicts, the items' sketches, the index or the rule decided.
TEST(FilterPipeline, ASearchTypedKeyByKeyListsWhatTheRuleMatches)
{
    ViewModelFixture f;
    // Done before any item is inserted, so the index is in place when the first save happens.
    HistorySearchIndex::addTo(*f.capture.container);
    // Words chosen for awkward case folding: a sharp s that equals two letters, a long s, the
    // Kelvin sign, a final sigma and a letter outside the basic plane. Several are spellings of
    // one another, so a query can match items written differently.
    const QStringList words{"Straße", "STRASSE", "\u017Ftra\u00DFe", "Kelvin", "\u212Aelvin", "report", "REPORTS",
                            "東京", "ёлка", "ЁЛКА", "naïve", "x1", "ab", "abc", "\U0001F600ok", "σοφός", "ΣΟΦΌΣ"};
    QRandomGenerator random(5);
    const auto text = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked.append(words[int(random.bounded(words.size()))]);
        return picked.join(random.bounded(2) ? u' ' : u'-');
    };
    auto& context = f.capture.container->mainContext();
    for (int i = 0; i < 300; ++i) {
        // Every twenty-fifth item, twelve in all, gets 400 words and the others one to six. The
        // falling times give each item its own place in the order.
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), text(i % 25 == 0 ? 400 : 1 + int(random.bounded(6))),
                                                    ContentType::text, f.now().addSecs(-i));
        if (random.bounded(4) == 0)
            item->setNotes(text(2));
        context.insert(item);
    }
    context.save();
    // The manager must hold these items before the view model is made from it.
    f.reload();
    auto& vm = f.make();
    HistorySearchIndex index(*f.capture.container);
    f.searchCandidates = index.provider();
    // Uses the fixture's clock and calendar, so a date phrase means the same day here as in the
    // view model.
    const DatePhraseDetector detector([&] { return f.now(); }, f.calendar);

    for (int round = 0; round < 30; ++round) {
        const QString query = text(2);
        // Grows the query by one UTF-16 unit at a time, so it also passes through half-typed words
        // and, where the emoji occurs, through half a surrogate pair.
        for (qsizetype length = 1; length <= query.size(); ++length) {
            // About one keystroke in six first changes an item in place, which makes a verdict
            // remembered from the last keystroke stale.
            if (random.bounded(6) == 0) {
                const auto& item = vm.items()[random.bounded(quint32(vm.items().size()))];
                if (random.bounded(2))
                    item->setContent(text(2));
                else
                    item->setNotes(text(1));
            }
            if (random.bounded(3) == 0) {
                f.capture.pasteboard.copyText(text(1 + int(random.bounded(4))));
                f.capture.poll();
                // The captured text has to reach the view model before the search, or it would be
                // missing from both lists compared below.
                ViewModelFixture::settle();
            }
            vm.search(query.left(length));
            // The expected rows come from testing every item in history order with the plain rule,
            // with no shortcut and nothing remembered from earlier keystrokes.
            const QString needle = SearchQuery::parse(query.left(length)).text;
            const auto range = SearchQuery::dateRange(needle, detector);
            QStringList expected;
            for (const auto& item : HistoryOrder::sortedForHistory(vm.items(), SortMode::recency))
                if (needle.isEmpty() || SearchQuery::itemMatches(*item, needle, range))
                    expected.append(item->id().toString());
            QStringList listed;
            for (const auto& item : vm.filteredItems())
                listed.append(item->id().toString());
            ASSERT_EQ(listed, expected) << "query \"" << query.left(length).toStdString() << "\"";
        }
        // Saved only every tenth round, so for long stretches the index lags behind the edited
        // items and the rule has to make up for it.
        if (round % 10 == 9)
            context.save();
    }
    context.rollback();
}

TEST(FilterPipeline, ADeletedSurfaceFallsBackToHistoryOnTheNextDelivery)
{
    ViewModelFixture f;
    f.add(QStringLiteral("loose"));
    auto& vm = f.make();
    auto work = f.addGroup(QStringLiteral("Work"));
    auto list = f.addSmartList(QStringLiteral("All"), {});
    vm.setReservoir(work);
    vm.setActiveFilter(OverlayFilter::text);
    // Noted before the deletion, to be compared after the fallback.
    const auto storedSurface = f.capture.settings->string(QStringLiteral("lastOpenedSurfaceID"));

    f.capture.snippets->renameCollection(work, QStringLiteral("Renamed"));
    ViewModelFixture::settle();
    // A delivery with the group still in it, only renamed, must not disturb the selection.
    EXPECT_EQ(vm.selectedCollection(), work);

    f.capture.snippets->deleteCollection(work);
    EXPECT_EQ(vm.selectedCollection(), work) << "not before the next turn";
    ViewModelFixture::settle();
    EXPECT_EQ(vm.selectedCollection(), nullptr);
    // Only the place falls back; the chosen type stays.
    EXPECT_EQ(vm.activeFilter(), OverlayFilter::text);
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"loose"});
    // The fallback was not the user's choice, so the remembered surface is not overwritten.
    EXPECT_EQ(f.capture.settings->string(QStringLiteral("lastOpenedSurfaceID")), storedSurface);

    // The same holds for a smart list, which is delivered separately from the groups.
    vm.setSmartList(list);
    f.capture.snippets->deleteSmartList(list);
    ViewModelFixture::settle();
    EXPECT_EQ(vm.selectedSmartList(), nullptr);
}

TEST(FilterPipeline, ASurfaceChosenBeforeItsDeliveryOutlivesTheOtherKindsDelivery)
{
    ViewModelFixture f;
    f.add(QStringLiteral("loose"));
    auto& vm = f.make();
    // A group and a smart list made in one turn: the groups arrive first, the lists after them.
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Work"),
                                                       QStringLiteral("folder"), QStringLiteral("blue"),
                                                       QList<QUuid>{}, f.now());
    // Announced but not yet delivered; the view model learns of it on the next turn, and likewise
    // of the list added below.
    f.capture.snippets->addCollection(group);
    auto list = std::make_shared<SmartList>(QStringLiteral("Fresh"), QList<SmartCriterion>{}, SmartMatchMode::all,
                                            QStringLiteral("star"), QStringLiteral("blue"), false, false, 1);
    f.capture.snippets->addSmartList(list);
    // Selected while the view model's own lists do not contain it yet. If the groups' delivery
    // checked this selection as well, it would find the list missing and fall back to History.
    vm.restoreSmartList(list);
    ViewModelFixture::settle();
    EXPECT_EQ(vm.selectedSmartList(), list) << "the groups' delivery judges only the selected group";
}

TEST(FilterPipeline, ChangesInPlaceAndTheDayReachTheNextPass)
{
    ViewModelFixture f;
    auto draft = f.add(QStringLiteral("draft"), ContentType::text, 2);
    auto other = f.add(QStringLiteral("other"), ContentType::text, 1);
    auto& vm = f.make();
    auto reports = f.addSmartList(QStringLiteral("Reports"),
                                  {{CriterionField::content, CriterionOp::contains, QStringLiteral("report")}});
    auto today = f.addSmartList(QStringLiteral("Today"), {{CriterionField::date, CriterionOp::within, QStringLiteral("today")}});

    vm.restoreSmartList(reports);
    EXPECT_TRUE(vm.filteredItems().empty());
    // The item object stays the same and no delivery follows, so the next pass has to notice that
    // its text changed and test it again.
    draft->setContent(QStringLiteral("report draft"));
    vm.applyFilters();
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"report draft"});

    vm.restoreSmartList(today);
    EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"other", "report draft"}));
    // Nothing about the items changes, only the day. A verdict kept from the pass before would
    // wrongly leave them in the list.
    f.capture.now = f.capture.now.addDays(1);
    vm.applyFilters();
    EXPECT_TRUE(vm.filteredItems().empty()) << "yesterday's items left the list";

    vm.resetSurfaceToHistory();
    // Pinned by hand and put in no group, a state that adding to a group does not produce. History
    // leaves out pinned items and no group lists this one.
    other->setIsPinned(true);
    f.capture.container->mainContext().save();
    vm.search(QStringLiteral("other"));
    EXPECT_EQ(vm.searchSections().size(), 0u) << "pinned, in no group: listed nowhere";
    // An empty search returns to the plain surface, where the pinned item is missing as well.
    vm.search(QString());
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"report draft"});
}

// Patterns that backtrack without end on ordinary sentences once held the overlay for seconds per
// item: each search now gives up after a bounded number of steps, and that item does not match.
TEST(FilterPipeline, RunawayPatternsGiveUpPerItemAtTenThousandItems)
{
    ViewModelFixture f;
    constexpr int itemCount = 10'000;
    QStringList wordLists;
    platform::ModelContext& context = f.capture.container->mainContext();
    for (int i = 0; i < itemCount; ++i) {
        // Every third item is a word list, 3334 of the ten thousand; the others are sentences.
        const bool wordList = i % 3 == 0;
        // Letters and spaces only: both patterns match at once. A sentence with its full stop sends
        // both into backtracking that never ends.
        QString content = wordList ? QStringLiteral("alpha beta gamma ") + QString(QChar(u'a' + i % 26)).repeated(1 + i % 5)
                                   : QStringLiteral("the quick brown fox %1 jumps over the lazy dog.")
                                         .arg(QString(QChar(u'a' + i % 26)).repeated(1 + i % 7));
        // The times rise with the index, from 10 000 seconds ago up to one second ago, so putting
        // each new text in front gives newest first.
        if (wordList)
            wordLists.prepend(content); // newest first
        context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text,
                                                       f.now().addSecs(-itemCount + i)));
    }
    context.save();
    auto& vm = f.make();
    // Loading goes on after make() returns, so the test waits for it and then lets the result
    // reach the view model. Starting earlier would test the patterns on part of the history only.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.capture.manager->loader().isLoaded(); }));
    ViewModelFixture::settle();
    ASSERT_EQ(f.capture.manager->items().size(), size_t(itemCount));

    // Both patterns nest one quantifier in another and are anchored at the end. The full stop fits
    // neither, so each way of dividing up the sentence is tried and fails.
    for (const QString& pattern : {QStringLiteral(R"(^(\w+\s?)*$)"), QStringLiteral("^([a-z ]+)*$")}) {
        auto list = f.addSmartList(pattern, {{CriterionField::content, CriterionOp::matchesRegex, pattern}});
        vm.restoreSmartList(list);
        // The pattern is tested off the main thread; the list follows its answer.
        EXPECT_TRUE(testsupport::waitUntil([&] { return vm.filteredItems().size() == size_t(wordLists.size()); }));
        // The size was awaited above; this checks the rows themselves and their order. No sentence
        // may slip in because its test was cut short.
        EXPECT_EQ(contents(vm.filteredItems()), wordLists) << pattern.toStdString();
        // A keystroke lists every smart list's matches as sections.
        vm.search(QStringLiteral("alpha"));
        ASSERT_FALSE(vm.searchSections().empty());
        // Looked up by title, because in the second round both pattern lists have a section.
        const auto section = std::find_if(vm.searchSections().begin(), vm.searchSections().end(),
                                          [&](const SearchSection& s) { return s.title.endsWith(pattern); });
        ASSERT_NE(section, vm.searchSections().end()) << pattern.toStdString();
        // Every word list begins with "alpha", so the search takes nothing away from the pattern's
        // matches.
        EXPECT_EQ(section->items().size(), size_t(wordLists.size()));
        // Ends the search, so the next round starts from a plain surface.
        vm.search(QString());
    }
}

// Smart lists with nested quantifiers over 10 000 items held every keystroke for 130 ms: the
// items of a list with a pattern are tested on the thread pool, the keystroke lists what is known
// and the rest follows when the answer comes. Held, the pool shows what the main thread does
// alone. A newer keystroke needing other items cancels the test under way.
TEST(FilterPipeline, APatternListIsTestedOffTheKeystrokeAndANewerKeystrokeSupersedesIt)
{
    ViewModelFixture f;
    f.add(QStringLiteral("alpha aaab"), ContentType::text, 8);
    f.add(QStringLiteral("alpha ") + QString(40, u'a') + QStringLiteral("."), ContentType::text, 7);
    f.add(QStringLiteral("beta aab"), ContentType::text, 6);
    f.add(QStringLiteral("beta c"), ContentType::text, 5);
    f.add(QStringLiteral("gamma ab"), ContentType::text, 4);
    f.add(QStringLiteral("gamma aaac"), ContentType::text, 3);
    f.add(QStringLiteral("delta aab"), ContentType::text, 2);
    auto& vm = f.make();
    // The pattern needs at least one "a" directly before a "b", which four of the seven items
    // have: "aaab", "ab" and "aab" twice. The long run of "a" ending in a full stop is the costly
    // miss.
    auto pattern = f.addSmartList(QStringLiteral("Pattern"),
                                  {{CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("(a+)+b")}});
    auto alphas = f.addSmartList(QStringLiteral("Alphas"),
                                 {{CriterionField::content, CriterionOp::contains, QStringLiteral("alpha")}});
    const QString patternID = listID(pattern->id());
    // The rows of the pattern's section, or nothing while the list has no section.
    const auto patternSection = [&]() -> QStringList {
        for (const auto& section : vm.searchSections())
            if (section.id == patternID)
                return contents(VM::ItemList(section.items().begin(), section.items().end()));
        return {};
    };

    {
        // The pool is held for as long as the gate lives, so each block shows what the main thread
        // does alone and the closing brace lets the tests run.
        ThreadPoolGate gate;
        vm.search(QStringLiteral("alpha"));
        EXPECT_EQ(sectionIDs(vm.searchSections()), (QStringList{"history", listID(alphas->id())}))
            << "a list without a pattern is listed at once, the pattern waits for the pool";
    }
    // Two items contain "alpha" and only one of them fits the pattern.
    ASSERT_TRUE(testsupport::waitUntil([&] { return patternSection() == QStringList{"alpha aaab"}; }));

    {
        ThreadPoolGate gate;
        // Both searches are made while the pool is held, so the test for "gamma" is replaced
        // before it can start.
        vm.search(QStringLiteral("gamma"));
        vm.search(QStringLiteral("beta"));
        EXPECT_TRUE(patternSection().isEmpty());
    }
    // With the pool free again, the answer that arrives is the one for the newest search.
    ASSERT_TRUE(testsupport::waitUntil([&] { return patternSection() == QStringList{"beta aab"}; }));
    {
        ThreadPoolGate gate;
        vm.search(QStringLiteral("gamma"));
        // Had the earlier "gamma" test been run and read, its match would be known by now and
        // listed at once.
        EXPECT_EQ(sectionIDs(vm.searchSections()), QStringList{"history"}) << "the superseded answer was never read";
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return patternSection() == QStringList{"gamma ab"}; }));

    // Showing the list: the members known so far at once, the others once tested.
    vm.search(QString());
    {
        ThreadPoolGate gate;
        vm.restoreSmartList(pattern);
        // These three were decided by the searches above. "delta aab" was in none of them, so its
        // verdict is still open and it is left out for now.
        EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"gamma ab", "beta aab", "alpha aaab"}));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return vm.filteredItems().size() == 4; }));
    // The late member takes its place by age, at the top, and is not appended to the end.
    EXPECT_EQ(contents(vm.filteredItems()), (QStringList{"delta aab", "gamma ab", "beta aab", "alpha aaab"}));
}
