// The settings window's shell: the router and its deep links, the search sidebar driving the
// assembled view to every control, the highlight pulse, the presenter, and the window itself.
#include "SettingsTestSupport.h"

#include "Chordwell/ShortcutRecorder.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/AboutWebLink.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsSearchIndex.h"
#include "Marbletab/Views/Settings/SettingsSearchResultRow.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "Marbletab/Views/Settings/SettingsWindow.h"
#include "Marbletab/Views/Settings/SettingsWindowPresenter.h"
#include "Marbletab/Views/Settings/ThemeRow.h"
#include "support/SmallScreens.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// The view in a small window, so that controls lower down have to be scrolled to.
struct Shown {
    Fixture& fixture;
    SettingsView* view;
    ThemedContainer container;

    explicit Shown(Fixture& f, const SettingsPanes::Dependencies& panes)
        : fixture(f)
        , view(new SettingsView(panes, f.router))
        , container(ThemeManager::shared(), view)
    {
        container.resize(SettingsView::sidebarWidth + SettingsView::detailMinimumWidth, SettingsView::detailMinimumHeight);
        container.show();
        spin();
    }
    explicit Shown(Fixture& f)
        : Shown(f, f.panes())
    {
    }
};

// Every search entry, typed in full into the search field and chosen: its tab comes up with the
// control the hit leads to (`landing`, the entry's own unless a table says otherwise) shown,
// scrolled into view, pulsing and holding the keyboard. No entry may be left out of the hits.
void expectEveryHitLeadsToItsControl(Fixture& fixture, const QList<SettingsIndexEntry>& entries,
                                     const QHash<QString, QString>& landing)
{
    KeyboardBinders binders(fixture.defaults);
    SettingsPanes::Dependencies panes = fixture.panes();
    binders.attach(panes);
    Shown shown(fixture, panes);
    SettingsView& view = *shown.view;
    for (const SettingsIndexEntry& entry : entries) {
        SCOPED_TRACE(entry.id.toStdString());
        // Leave every group closed and the tab elsewhere, so the link has to open them.
        for (SettingsDisclosureGroup group : {SettingsDisclosureGroup::dataMaintenance,
                                              SettingsDisclosureGroup::demoScreenshots,
                                              SettingsDisclosureGroup::visibleControls})
            fixture.router.setExpanded(group, false);
        fixture.router.setSelectedTab(entry.tab == SettingsTab::general ? SettingsTab::about : SettingsTab::general);
        spin();

        view.searchField()->setText(entry.title);
        const QList<SettingsIndexEntry>& hits = view.sidebarModel().hits;
        const auto row = std::find(hits.begin(), hits.end(), entry) - hits.begin();
        ASSERT_LT(row, hits.size()) << "no hit";
        const LitGlows glows;
        view.chooseHit(int(row));

        EXPECT_EQ(fixture.router.selectedTab(), entry.tab);
        const QString anchor = landing.value(entry.id, entry.id);
        EXPECT_EQ(fixture.router.pendingHighlight(), anchor);
        QWidget* control = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (control = view.anchoredControl(anchor)) && control->isVisible(); }))
            << "no control on screen";
        ASSERT_NE(glowOf(control), nullptr);
        EXPECT_TRUE(waitUntil([&] { return glows.wasLit(control); })) << "no pulse";
        QScrollArea* detail = view.detail();
        const auto inView = [&] {
            const QPoint centre = control->mapTo(detail->viewport(), control->rect().center());
            return detail->viewport()->rect().contains(centre);
        };
        if (entry.tab != SettingsTab::keyboard) { // the keyboard pane scrolls its own list
            EXPECT_TRUE(waitUntil(inView)) << "not scrolled into view";
        }
        if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
            EXPECT_TRUE(waitUntil([&] { return control->hasFocus(); })) << "no keyboard";
        }
        // The query and its hits stay.
        EXPECT_EQ(view.searchField()->text(), entry.title);
        EXPECT_EQ(view.sidebarModel().mode, SettingsSidebarModel::Mode::hits);
    }
}

// A label as the user types it into the search: without the marks of mnemonics, a trailing colon
// or ellipsis.
QString typed(QString label)
{
    label.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    label = label.trimmed();
    while (label.endsWith(u':') || label.endsWith(u'…'))
        label.chop(1);
    return label.trimmed();
}

// Every control on a pane that the user acts on, with the label it shows: a button's text, the
// label naming a field or a menu, a picker's or a recorder's title, a theme's or a link's name.
// Not walked on their own: a picker's segments and a recorder's buttons (parts of one control),
// the rows of the user's own rules and presets (data, not settings), an icon-only button (part of
// the row it sits in) and the disclosures (their groups are walked open).
std::vector<std::pair<QWidget*, QString>> labelledControls(QWidget* pane)
{
    const auto inside = [pane](QWidget* widget) {
        for (QWidget* parent = widget->parentWidget(); parent && parent != pane; parent = parent->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(parent) || qobject_cast<SegmentedPicker*>(parent) ||
                qobject_cast<chordwell::ShortcutRecorder*>(parent))
                return true;
        }
        return false;
    };
    const QList<QLabel*> labels = pane->findChildren<QLabel*>();
    const auto named = [&](QWidget* field) {
        for (QLabel* label : labels)
            if (label->buddy() == field)
                return label->text();
        return field->accessibleName();
    };
    std::vector<std::pair<QWidget*, QString>> controls;
    for (QWidget* widget : pane->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(pane) || inside(widget) || qobject_cast<NativeDisclosure*>(widget))
            continue;
        QString label;
        if (auto* recorder = qobject_cast<chordwell::ShortcutRecorder*>(widget))
            label = recorder->titleLabel()->text();
        else if (qobject_cast<SegmentedPicker*>(widget) || qobject_cast<ThemeRow*>(widget) ||
                 qobject_cast<AboutWebLink*>(widget))
            label = widget->accessibleName();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            label = button->text();
        else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                 qobject_cast<QPlainTextEdit*>(widget))
            label = named(widget);
        if (!typed(label).isEmpty())
            controls.emplace_back(widget, typed(label));
    }
    return controls;
}

// Whether the control an anchor names is `control`: the anchor is on it, on the row or section
// holding it, or on the label heading its section (a theme under "Theme").
bool leadsTo(const QWidget* anchored, const QWidget* control)
{
    if (!anchored)
        return false;
    if (anchored == control || anchored->isAncestorOf(control))
        return true;
    const auto section = [](const QWidget* widget) -> const QWidget* {
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (qobject_cast<const SettingsSection*>(parent))
                return parent;
        return nullptr;
    };
    return qobject_cast<const QLabel*>(anchored) && section(anchored) && section(anchored) == section(control);
}

} // namespace

TEST(SettingsRouter, ADeepLinkOpensTheGroupSelectsTheTabAndRenewsTheRequest)
{
    SettingsRouter router;
    QStringList order;
    QObject::connect(&router, &SettingsRouter::expandedGroupsChanged, [&] { order << QStringLiteral("group"); });
    QObject::connect(&router, &SettingsRouter::selectedTabChanged, [&] { order << QStringLiteral("tab"); });
    QObject::connect(&router, &SettingsRouter::pendingHighlightChanged, [&] { order << QStringLiteral("anchor"); });
    QObject::connect(&router, &SettingsRouter::highlightRequestChanged, [&] { order << QStringLiteral("request"); });
    const QUuid before = router.highlightRequest();

    router.openResult({QStringLiteral("advanced.clearLinkCache"), QStringLiteral("Clear Link Preview Cache"), {}, SettingsTab::about});
    EXPECT_EQ(order, (QStringList{QStringLiteral("group"), QStringLiteral("tab"), QStringLiteral("anchor"), QStringLiteral("request")}));
    EXPECT_TRUE(router.isExpanded(SettingsDisclosureGroup::dataMaintenance));
    EXPECT_EQ(router.pendingHighlight(), QStringLiteral("advanced.clearLinkCache"));
    EXPECT_NE(router.highlightRequest(), before);

    // The same link again renews only the request: a control already on screen pulses again.
    order.clear();
    router.openResult({QStringLiteral("advanced.clearLinkCache"), QStringLiteral("Clear Link Preview Cache"), {}, SettingsTab::about});
    EXPECT_EQ(order, QStringList{QStringLiteral("request")});
}

TEST(SettingsShell, EverySettingsHitScrollsToItsControlHighlightsItAndGivesItTheKeyboard)
{
    Fixture fixture;
    // The custom fields are shown only under their "Custom…" choice: while another one is made,
    // their hits lead to that choice.
    expectEveryHitLeadsToItsControl(fixture, SettingsSearchIndex::staticEntries(),
                                    {{QStringLiteral("paste.customSeparator"), QStringLiteral("paste.separator")},
                                     {QStringLiteral("paste.queueCustomDelimiter"), QStringLiteral("paste.queueDelimiter")}});
}

TEST(SettingsShell, UnderTheirCustomChoiceTheCustomFieldsHitsLeadToTheFields)
{
    Fixture fixture;
    fixture.defaults.set(QStringLiteral("mergedTextSeparator"), QStringLiteral("custom"));
    fixture.defaults.set(QStringLiteral("pasteQueueDefaultDelimiter"), QStringLiteral("custom"));
    const QStringList ids{QStringLiteral("paste.customSeparator"), QStringLiteral("paste.queueCustomDelimiter")};
    QList<SettingsIndexEntry> customFields;
    for (const SettingsIndexEntry& entry : SettingsSearchIndex::staticEntries()) {
        if (ids.contains(entry.id))
            customFields << entry;
    }
    ASSERT_EQ(customFields.size(), ids.size());
    expectEveryHitLeadsToItsControl(fixture, customFields, {});
}

TEST(SettingsShell, EveryKeyboardHitLeadsToItsShortcutRow)
{
    Fixture fixture;
    expectEveryHitLeadsToItsControl(fixture, SettingsSearchIndex::keyboardEntries(), {});
}

// The other way round: every control of every tab, as the window shows it with every group open
// and the custom choices made, is found by typing its own label: a hit leads to it.
TEST(SettingsShell, EveryControlIsFoundByItsOwnLabel)
{
    Fixture fixture;
    fixture.defaults.set(QStringLiteral("mergedTextSeparator"), QStringLiteral("custom"));
    fixture.defaults.set(QStringLiteral("pasteQueueDefaultDelimiter"), QStringLiteral("custom"));
    for (SettingsDisclosureGroup group : {SettingsDisclosureGroup::dataMaintenance,
                                          SettingsDisclosureGroup::demoScreenshots,
                                          SettingsDisclosureGroup::visibleControls})
        fixture.router.setExpanded(group, true);
    KeyboardBinders binders(fixture.defaults);
    SettingsPanes::Dependencies panes = fixture.panes();
    binders.attach(panes);
    Shown shown(fixture, panes);
    SettingsView& view = *shown.view;
    for (SettingsTab tab : SettingsPanes::offeredTabs()) {
        fixture.router.setSelectedTab(tab);
        spin();
        const auto controls = labelledControls(view.pane());
        EXPECT_FALSE(controls.empty()) << settingsTabTitle(tab).toStdString();
        for (const auto& [control, label] : controls) {
            SCOPED_TRACE(settingsTabTitle(tab).toStdString() + " › " + label.toStdString());
            view.searchField()->setText(label);
            const QList<SettingsIndexEntry>& hits = view.sidebarModel().hits;
            EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const SettingsIndexEntry& hit) {
                return hit.tab == tab && leadsTo(view.anchoredControl(hit.id), control);
            })) << "no hit leads to it";
        }
    }
}

TEST(SettingsShell, ThePulseClearsItsAnchorUnlessANewerLinkCameMeanwhile)
{
    Fixture fixture;
    Shown shown(fixture);
    const auto entry = [](const char* id) {
        for (const SettingsIndexEntry& e : SettingsSearchIndex::staticEntries())
            if (e.id == QLatin1String(id))
                return e;
        return SettingsIndexEntry{};
    };
    fixture.router.openResult(entry("general.allowQuit"));
    QWidget* first = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (first = shown.view->anchoredControl(QStringLiteral("general.allowQuit"))); }));
    ASSERT_TRUE(waitUntil([&] { return glowOf(first)->opacity() > 0.1; }));

    // A link to another control switches the first glow off at once and owns the anchor.
    fixture.router.openResult(entry("general.launchAtLogin"));
    EXPECT_EQ(glowOf(first)->opacity(), 0.0);
    QWidget* second = shown.view->anchoredControl(QStringLiteral("general.launchAtLogin"));
    ASSERT_TRUE(waitUntil([&] { return glowOf(second)->opacity() > 0.1; }));
    EXPECT_TRUE(waitUntil([&] { return !fixture.router.pendingHighlight(); }));
    EXPECT_TRUE(waitUntil([&] { return glowOf(second)->opacity() == 0.0; }));

    // An anchor no control on screen carries stays pending and scrolls nowhere.
    fixture.router.openResult({QStringLiteral("appearance.iconStyle"), QStringLiteral("Icon style"), {}, SettingsTab::general});
    spin(100);
    EXPECT_EQ(fixture.router.pendingHighlight(), QStringLiteral("appearance.iconStyle"));
}

TEST(SettingsShell, TheSidebarOffersTheBuiltTabsKeepsOneSelectedAndCtrlFFocusesTheSearch)
{
    Fixture fixture;
    Shown shown(fixture);
    SettingsView& view = *shown.view;
    QListWidget* list = view.sidebar();
    QStringList titles;
    for (int row = 0; row < list->count(); ++row)
        titles << list->item(row)->text();
    EXPECT_EQ(titles, (QStringList{"General", "Overlay", "Paste", "Keyboard", "Privacy & Rules", "About"}));
    EXPECT_EQ(list->currentRow(), 0);

    list->setCurrentRow(5);
    EXPECT_EQ(fixture.router.selectedTab(), SettingsTab::about);
    EXPECT_TRUE(view.anchoredControl(QStringLiteral("about.checkForUpdates")));
    // Clicking below the rows leaves the tab selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, list->viewport()->height() - 4));
    spin();
    EXPECT_EQ(fixture.router.selectedTab(), SettingsTab::about);
    EXPECT_EQ(list->selectedItems().size(), 1);

    shown.container.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.container));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view.searchField()->hasFocus());

    // Return in the field chooses the first hit; Down moves into the hits.
    QTest::keyClicks(view.searchField(), QStringLiteral("quit"));
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_EQ(fixture.router.pendingHighlight(), QStringLiteral("general.allowQuit"));
    view.searchField()->setFocus();
    QTest::keyClick(view.searchField(), Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
}

TEST(SettingsShell, TheSidebarKeepsItsWidthAndTheDetailItsMinimumSize)
{
    Fixture fixture;
    Shown shown(fixture);
    for (const QSize size : {QSize(1400, 900), QSize(500, 300)}) {
        shown.container.resize(size);
        spin();
        EXPECT_EQ(shown.view->sidebar()->parentWidget()->width(), SettingsView::sidebarWidth);
        EXPECT_GE(shown.view->detail()->width(), SettingsView::detailMinimumWidth);
        EXPECT_GE(shown.view->detail()->height(), SettingsView::detailMinimumHeight);
    }
}

TEST(SettingsWindowPresenter, PresentsOncePerRequestOnceTheWindowIsAttached)
{
    std::vector<std::function<void()>> queued;
    QList<QWidget*> presented;
    SettingsWindowPresenter presenter([&](std::function<void()> work) { queued.push_back(std::move(work)); },
                                      [&](QWidget* window) { presented << window; });
    const auto runQueue = [&] {
        auto work = std::exchange(queued, {});
        for (auto& w : work)
            w();
    };

    // Requested before the window exists: presented once, after it attaches.
    QWidget first;
    presenter.requestPresentation([] {});
    EXPECT_TRUE(queued.empty());
    presenter.attach(&first);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(presented.isEmpty()) << "never inside the call that asked";
    runQueue();
    EXPECT_EQ(presented, QList<QWidget*>{&first});

    // Two requests before the queue runs: one presentation.
    presenter.requestPresentation([] {});
    presenter.requestPresentation([] {});
    runQueue();
    EXPECT_EQ(presented.size(), 2);

    // Closing the window before the queued presentation runs leaves it closed.
    presenter.requestPresentation([] {});
    first.show();
    first.close();
    runQueue();
    EXPECT_EQ(presented.size(), 2);

    // Opening without a request attaches but presents nothing; moving to another window drops
    // the first's request.
    QWidget second;
    presenter.requestPresentation([] {});
    presenter.attach(&second);
    EXPECT_FALSE(presenter.hasPendingRequest());
    runQueue();
    EXPECT_EQ(presented.size(), 2);
    presenter.requestPresentation([] {});
    runQueue();
    EXPECT_EQ(presented.back(), &second);
}

TEST(SettingsWindowPresenter, TheOpeningActionRunsBetweenTheRequestAndTheSchedule)
{
    std::vector<std::function<void()>> queued;
    int presented = 0;
    SettingsWindowPresenter presenter([&](std::function<void()> work) { queued.push_back(std::move(work)); },
                                      [&](QWidget*) { ++presented; });
    std::unique_ptr<QWidget> window;
    presenter.requestPresentation([&] {
        window = std::make_unique<QWidget>();
        presenter.attach(window.get());
    });
    // The attach and the request's own schedule queue one closure each; one presentation.
    for (auto& work : std::exchange(queued, {}))
        work();
    EXPECT_EQ(presented, 1);
}

TEST(SettingsWindow, IsAnOrdinaryWindowThatRemembersItsSizeAndTab)
{
    Fixture fixture;
    SettingsWindowPresenter presenter([](std::function<void()>) {}, [](QWidget*) {});
    {
        SettingsWindow window(fixture.panes(), fixture.router, fixture.defaults, presenter);
        EXPECT_EQ(window.windowType(), Qt::Window);
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window.objectName(), QStringLiteral("com.kestrelworks.Tovan.settings"));
        EXPECT_EQ(presenter.window(), &window);
        window.show();
        window.resize(700, 660);
        fixture.router.setSelectedTab(SettingsTab::about);
        spin();
        window.close();
    }
    EXPECT_EQ(presenter.window(), nullptr);

    SettingsRouter fresh;
    SettingsWindow::restoreRememberedTab(fresh, fixture.defaults);
    EXPECT_EQ(fresh.selectedTab(), SettingsTab::about);
    SettingsWindow again(fixture.panes(), fresh, fixture.defaults, presenter);
    EXPECT_EQ(again.size(), QSize(700, 660));
}

// A size remembered on a larger screen, or at another scale, comes back within the screen's
// available area, title bar included; what fits keeps its size.
TEST(SettingsWindow, ComesBackWithinASmallerScreen)
{
    Fixture fixture;
    SettingsWindowPresenter presenter([](std::function<void()>) {}, [](QWidget*) {});
    {
        ScopedScreen large(QSize(1600, 1000), 1.0);
        SettingsWindow window(fixture.panes(), fixture.router, fixture.defaults, presenter);
        window.setGeometry(822, 152, 760, 720);
        window.show();
        spin();
        window.close();
    }
    for (const qreal scale : {1.0, 2.0}) {
        ScopedScreen small(QSize(1280, 720), scale);
        SettingsWindow window(fixture.panes(), fixture.router, fixture.defaults, presenter);
        window.show();
        spin();
        expectFitsScreen(window, QStringLiteral("settings at scale %1").arg(scale));
        EXPECT_EQ(window.width(), 760) << "it fits across, so it keeps its width";
    }
    // With no size remembered, the first opening fits as well.
    Fixture first;
    ScopedScreen small(QSize(1280, 720), 1.0);
    SettingsWindow window(first.panes(), first.router, first.defaults, presenter);
    window.show();
    spin();
    expectFitsScreen(window, QStringLiteral("settings opened first"));
}

TEST(SettingsShell, LongHitTitlesWrapInsideTheirRows)
{
    Fixture fixture;
    Shown shown(fixture);
    shown.view->searchField()->setText(QStringLiteral("hist"));
    spin();
    QListWidget* list = shown.view->sidebar();
    ASSERT_GE(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        auto* hit = qobject_cast<SettingsSearchResultRow*>(list->itemWidget(list->item(row)));
        ASSERT_NE(hit, nullptr);
        QLabel* title = hit->titleLabel();
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << hit->entry().title.toStdString();
        EXPECT_LE(title->geometry().bottom(), hit->height()) << hit->entry().title.toStdString();
    }
}
