// Every button and menu entry of every window, clicked with the pointer on the private X server
// (openbox, XTest) in the app as tovan assembles it: each enabled one must change something a
// user can tell. Something changes when a window looks different, a window opens or closes, the
// keyboard moves to another window or control, a menu shows, the store or the settings file
// changes, the clipboard changes, a file appears where exports and the autostart entry go, or the
// app hands something to the desktop (a link to open, a restart or quit: watched here, so the
// test process stays). A click that reveals new controls in its window, or opens a window of its
// own (a sheet, a message), is followed: those controls are walked from there. Each window is one
// case, so the cases run side by side.
#include "AssembledShell.h"
#include "Marbletab/App/AppRestartManager.h"
#include "Marbletab/App/SettingsWindowWiring.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/GroupManagementWindowController.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Marbletab/Views/Overlay/OverlayRegions.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsTab.h"
#include "Marbletab/Views/Statistics/AnalyticsWindowController.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "X11TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>

using namespace assembled;
using namespace x11test;

namespace {

// How long a control may take to show what it did, and the surface to settle before a click. A
// control that works shows its effect at once; only a dead one waits this long.
constexpr int kEffectMs = 8000;
constexpr int kSettleMs = 10000;
constexpr int kPollMs = 100;
// How deep the walk follows clicks that reveal controls or open windows of their own.
constexpr int kMaxDepth = 2;

// Polls `condition`, letting the app run in between.
bool pollFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        letTimePass(kPollMs);
    }
    return true;
}

using x11test::run;

// --- What the app hands to the desktop ----------------------------------------------------------

class DesktopRequests : public QObject {
    Q_OBJECT
public:
    QStringList made;

public Q_SLOTS:
    void openUrl(const QUrl& url) { made << QStringLiteral("open ") + url.toString(); }
};

DesktopRequests& desktopRequests()
{
    static auto* instance = [] {
        auto* made = new DesktopRequests;
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), made, "openUrl");
        return made;
    }();
    return *instance;
}

// --- Naming windows and controls --------------------------------------------------------------

// A name for messages: the object's name, its accessible name, a button's text or tool tip.
QString labelOf(const QObject* object)
{
    if (!object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_")))
        return object->objectName();
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        if (!widget->accessibleName().isEmpty())
            return widget->accessibleName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            if (!button->text().isEmpty())
                return button->text();
        if (!widget->toolTip().isEmpty())
            return widget->toolTip().left(40);
    }
    return {};
}

QString windowKey(const QWidget* window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    // Titles name the product after the window's own name ("Snippets — Tovan"); keys leave it out.
    QString title = window->windowTitle();
    if (const QString product = productWindowTitle(QString()); title.endsWith(product))
        title.chop(product.size());
    return QString::fromLatin1(window->metaObject()->className()) + u':' + title;
}

// A control's place in its window, by class and position among siblings of its class: it stays
// the same while the control's text or accessible name follow its state.
QString controlKey(const QWidget* control)
{
    QStringList parts;
    const QWidget* window = control->window();
    for (const QWidget* part = control; part && part != window; part = part->parentWidget()) {
        int index = 0;
        if (const QObject* parent = part->parent())
            for (const QObject* sibling : parent->children()) {
                if (sibling == part)
                    break;
                if (sibling->metaObject() == part->metaObject())
                    ++index;
            }
        parts.prepend(QString::fromLatin1(part->metaObject()->className()) + u'#' + QString::number(index));
    }
    return windowKey(window) + u'/' + parts.join(u'/');
}

// What a user can press: buttons, check boxes, radio buttons, links, tabs and pickers.
bool isControl(QWidget* widget)
{
    // A line edit's clear button is drawn only while there is text to clear.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget->parentWidget());
        edit && widget->inherits("QLineEditIconButton") && edit->text().isEmpty())
        return false;
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))
        return true;
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible || accessible->object() != widget)
        return false;
    switch (accessible->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::Link:
    case QAccessible::PageTab: return true;
    default: return false;
    }
}

// The choice already made among several (a segment, a filter, a theme): choosing it again
// rightly changes nothing. A checked button of a group, or a button that says it is selected.
bool isCurrentChoice(QWidget* widget)
{
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return false;
    if (button->isChecked() && button->group() && button->group()->buttons().size() > 1)
        return true;
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible && accessible->state().selectable && accessible->state().selected;
}

bool isShownTopLevel(const QWidget* window)
{
    return window->isVisible() && !window->inherits("QTipLabel");
}

// --- What a click can change --------------------------------------------------------------------

template <class Model>
void addModels(QCryptographicHash& hash)
{
    for (const auto& model : ModelContainerProvider::shared().mainContext().fetch(platform::FetchDescriptor<Model>{})) {
        const quintptr identity = quintptr(model.get());
        const quint32 revision = model->revision();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&identity), sizeof identity));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&revision), sizeof revision));
    }
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5) : QByteArray();
}

struct Snapshot {
    QMap<QString, QByteArray> windows; // shown windows: their look
    QString active;
    QString popup;
    QString focus;
    QByteArray store;
    QByteArray settings;
    QByteArray clipboard;
    QStringList files;
    QStringList requests;
    QString modal; // a dialog that ran its own loop during the click (closed by the walk)

    friend bool operator==(const Snapshot&, const Snapshot&) = default;

    static Snapshot take(const QString& modal = {})
    {
        Snapshot s;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!isShownTopLevel(window))
                continue;
            if (window->windowType() == Qt::Popup) {
                s.popup += windowKey(window) + u';';
                continue;
            }
            const QImage image = window->grab().toImage();
            s.windows.insert(windowKey(window),
                             QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                                      QCryptographicHash::Md5));
        }
        if (QWidget* active = QApplication::activeWindow())
            s.active = windowKey(active);
        if (QWidget* focus = QApplication::focusWidget())
            s.focus = controlKey(focus);
        QCryptographicHash store(QCryptographicHash::Md5);
        addModels<ClipboardItem>(store);
        addModels<ClipboardCollection>(store);
        addModels<Snippet>(store);
        addModels<SmartList>(store);
        addModels<ClipboardRule>(store);
        addModels<FormatPreset>(store);
        s.store = store.result();
        s.settings = fileDigest(platform::Paths::settingsFile());
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            s.clipboard = (data->formats().join(u',') + data->text()).toUtf8();
        s.files = QDir(platform::Paths::documentsDirectory()).entryList(QDir::Files);
        const QString autostart = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  QStringLiteral("/autostart");
        s.files += QDir(autostart).entryList(QDir::Files);
        s.requests = desktopRequests().made;
        s.modal = modal;
        return s;
    }

    // What differs, for the log.
    QString difference(const Snapshot& o) const
    {
        QStringList out;
        for (auto it = windows.begin(); it != windows.end(); ++it)
            if (!o.windows.contains(it.key()))
                out << QStringLiteral("closed ") + it.key();
            else if (o.windows.value(it.key()) != it.value())
                out << QStringLiteral("redrawn ") + it.key();
        for (auto it = o.windows.begin(); it != o.windows.end(); ++it)
            if (!windows.contains(it.key()))
                out << QStringLiteral("opened ") + it.key();
        if (active != o.active)
            out << QStringLiteral("keyboard to ") + o.active;
        if (popup != o.popup)
            out << QStringLiteral("menu ") + o.popup;
        if (focus != o.focus)
            out << QStringLiteral("focus to ") + o.focus;
        if (store != o.store)
            out << QStringLiteral("store");
        if (settings != o.settings)
            out << QStringLiteral("settings");
        if (clipboard != o.clipboard)
            out << QStringLiteral("clipboard");
        if (files != o.files)
            out << QStringLiteral("files");
        if (requests != o.requests)
            out << o.requests.mid(requests.size()).join(u',');
        if (modal != o.modal)
            out << QStringLiteral("dialog ") + o.modal;
        return out.join(QStringLiteral(", "));
    }
};

// Takes snapshots until two in a row agree: whatever an earlier click started has finished.
Snapshot settled()
{
    Snapshot last = Snapshot::take();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kSettleMs) {
        letTimePass(150);
        Snapshot next = Snapshot::take();
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

// A dialog or menu that runs its own event loop (a file dialog, a tool button's menu) holds the
// walk inside the click: it is noted and closed from within that loop. With `closeMenus` false a
// menu is left to whoever opened it on purpose.
class ModalWatch {
public:
    explicit ModalWatch(bool closeMenus = true)
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this, closeMenus] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (closeMenus && menu->isVisible() && QThread::currentThread()->loopLevel() > 0) {
                    seen_ = QStringLiteral("menu");
                    menu->close();
                }
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->windowModality() != Qt::ApplicationModal)
                return;
            seen_ = windowKey(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }
    const QString& seen() const { return seen_; }

private:
    QTimer timer_;
    QString seen_;
};

// Shows a menu with `openMenu` and runs `inside` on it once it shows: from within the menu's own
// loop when the opener runs one, so no opener holds the walk. Returns what kept it from running.
QString withMenu(const std::function<bool()>& openMenu, const std::function<void(QMenu*)>& inside)
{
    bool ran = false;
    bool busy = false;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (ran || busy || !menu || !menu->isVisible())
            return;
        busy = true;
        inside(menu);
        ran = true;
        busy = false;
    });
    timer.start();
    if (!openMenu())
        return QStringLiteral("no opener");
    return waitUntil([&] { return ran; }, 5000) ? QString() : QStringLiteral("no menu");
}

// --- Pointing and clicking -----------------------------------------------------------------------

bool isUnder(const QPoint& global, const QWidget* target)
{
    for (const QWidget* hit = QApplication::widgetAt(global); hit; hit = hit->parentWidget())
        if (hit == target)
            return true;
    return false;
}

// Where a user clicks a control: a check box or radio button on its box, anything else in its
// middle.
QPoint aimPoint(QWidget* control)
{
    const bool check = qobject_cast<QCheckBox*>(control);
    if (check || qobject_cast<QRadioButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        const QRect box = control->style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator
                                                                 : QStyle::SE_RadioButtonIndicator,
                                                           &option, control);
        if (box.isValid())
            return box.center();
    }
    return control->rect().center();
}

// Moves the pointer onto a point of `target` (scrolled into view first); false when the point
// cannot be reached (another widget covers it).
bool pointAt(QWidget* target, std::optional<QPoint> local = std::nullopt)
{
    // Innermost first: a row of a list inside a scrolled page is scrolled into its list, then the
    // page is scrolled to it.
    const QWidget* child = target;
    for (QWidget* parent = target->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent))
            scroll->ensureWidgetVisible(target, 8, 8);
        else if (auto* list = qobject_cast<QAbstractItemView*>(parent); list && child == list->viewport())
            for (const QWidget* row = target; row; row = row->parentWidget())
                if (row->parentWidget() == list->viewport()) {
                    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                        const QModelIndex index = list->model()->index(r, 0, list->rootIndex());
                        if (list->indexWidget(index) == row)
                            list->scrollTo(index);
                    }
                    break;
                }
    }
    // Aimed again when the window moved meanwhile (a sheet's overlay refits and moves under load).
    for (int attempt = 0; attempt < 3; ++attempt) {
        QApplication::processEvents();
        const QPoint at = target->mapToGlobal(local.value_or(aimPoint(target)));
        if (!run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}))
            return false;
        if (waitUntil([&] { return isUnder(at, target); }, 1500))
            return true;
    }
    return false;
}

// The pointer away from every window, in the screen's corner.
void park()
{
    run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("799")});
}

// A click, or why it could not be made.
QString clickOrMiss()
{
    return click() ? QString() : QStringLiteral("click failed");
}

void closePopups()
{
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        QApplication::processEvents();
    }
}

// --- The walk --------------------------------------------------------------------------------------

// How a window comes up in the state a control is walked from: its case's opener, then the clicks
// that led there, each by its control's key.
struct Route {
    std::function<QWidget*()> open;
    QStringList clicks;
};

QWidget* findControl(QWidget* window, const QString& key)
{
    if (!window)
        return nullptr;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && controlKey(widget) == key)
            return widget;
    return nullptr;
}

// The top-level window shown now whose key is `key`.
QWidget* shownWindow(const QString& key)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isShownTopLevel(window) && windowKey(window) == key)
            return window;
    return nullptr;
}

QSet<QString> shownWindows()
{
    QSet<QString> keys;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isShownTopLevel(window) && window->windowType() != Qt::Popup)
            keys.insert(windowKey(window));
    return keys;
}

struct Walk {
    // The windows the cases open themselves: reached from another case's window, they are only
    // seen to open, not walked again.
    QStringList caseWindows;
    // This walk takes every `slices`-th of its window's controls and menu entries, from `slice`.
    int slice = 0;
    int slices = 1;
    int counted = 0;
    // What puts the case's window back as it was shown, after a click left something open in it.
    std::function<void()> tidy;
    // Every control clicked, with what it changed, for the log; and the ones that changed nothing.
    QStringList clicked;
    QStringList dead;
    QSet<QString> walkedStates;
    // Controls already walked in an earlier state of their window (a sheet opened for another
    // row): walked once.
    QSet<QString> walkedControls;

    bool isNew(const QString& control)
    {
        if (walkedControls.contains(control))
            return false;
        walkedControls.insert(control);
        return true;
    }

    // Notes one press in the log as it happens (a slow or stuck walk shows where it is).
    void note(const QString& line)
    {
        clicked << line;
        std::cout << "  " << line.toStdString() << std::endl;
    }

    bool isMine(int depth)
    {
        return depth > 0 || counted++ % slices == slice;
    }

    // Brings the window `key` up in the state `route` leads to, closing whatever else a click left
    // open apart from `keep`.
    QWidget* bringUp(const Route& route, const QString& key, const QSet<QString>& keep = {})
    {
        closePopups();
        if (!keep.isEmpty())
            closeOthers(keep);
        if (tidy)
            tidy();
        QWidget* window = route.open();
        for (const QString& step : route.clicks) {
            if (!window)
                return nullptr;
            QWidget* control = findControl(window, step);
            if (!control || !pointAt(control) || !click())
                return nullptr;
            waitUntil([&] { return shownWindow(key) != nullptr; }, 3000);
            if (QWidget* shown = shownWindow(key))
                window = shown;
            settled();
        }
        return waitUntil([&] { return shownWindow(key) != nullptr; }, 5000) ? shownWindow(key) : nullptr;
    }

    // Closes what a click opened, apart from the windows of `keep`.
    static void closeOthers(const QSet<QString>& keep)
    {
        closePopups();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (isShownTopLevel(window) && !keep.contains(windowKey(window)) && window->windowType() != Qt::Popup)
                window->close();
        QApplication::processEvents();
    }

    static QStringList controlsOf(QWidget* window)
    {
        QStringList keys;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && isControl(widget) && widget->window() == window) {
                const QString key = controlKey(widget);
                if (!keys.contains(key))
                    keys << key;
            }
        return keys;
    }

    // Presses with `press` once `aim` has the pointer in place, and waits for what it changes.
    // `what` names it in the log; `choice` excuses a choice already made from changing anything.
    // With `aimFirst` the state before is taken with the pointer on the control (a control); else
    // before `aim` opens what leads to it (a menu's entry, a picker's choice). Either way the pointer
    // rests away from every window while the states are compared, so hovering is no change.
    bool tryPress(const QString& what, const std::function<QString()>& aim, const std::function<QString()>& press,
                  bool aimFirst, bool choice = false, Snapshot* before = nullptr, Snapshot* after = nullptr,
                  bool closeMenus = true)
    {
        park();
        Snapshot start;
        QString miss;
        if (aimFirst) {
            miss = aim();
            park();
            start = settled();
            if (miss.isEmpty())
                miss = aim();
        } else {
            start = settled();
            miss = aim();
        }
        ModalWatch modal(closeMenus);
        if (miss.isEmpty())
            miss = press();
        if (!miss.isEmpty()) {
            note(what + QStringLiteral(" — not reached: ") + miss);
            dead << what + QStringLiteral(" (not reached: ") + miss + u')';
            return false;
        }
        park();
        Snapshot end;
        const bool changed = pollFor(
            [&] {
                end = Snapshot::take(modal.seen());
                return !(end == start);
            },
            choice ? 1500 : kEffectMs);
        note(what + QStringLiteral(" → ") +
             (changed ? start.difference(end) : choice ? QStringLiteral("nothing (already chosen)") : QStringLiteral("nothing")));
        if (!changed && !choice)
            dead << what;
        if (before)
            *before = start;
        if (after)
            *after = end;
        return changed;
    }

    // Walks the enabled controls of the window `key` in the state `route` leads to.
    void walkWindow(const Route& route, const QString& key, int depth, const QSet<QString>& parentKeep = {})
    {
        QWidget* window = bringUp(route, key, parentKeep);
        if (!window) {
            ADD_FAILURE() << "window " << key.toStdString() << " did not come up after " << route.clicks.join(u'>').toStdString();
            return;
        }
        settled();
        const QStringList controls = controlsOf(window);
        const QString state = key + u'|' + controls.join(u';');
        if (walkedStates.contains(state))
            return;
        walkedStates.insert(state);
        const QSet<QString> keep = shownWindows();
        for (const QString& control : controls)
            if (isNew(control) && isMine(depth))
                walkControl(route, key, control, controls, keep, depth);
    }

    void walkControl(const Route& route, const QString& key, const QString& control, const QStringList& siblings,
                     const QSet<QString>& keep, int depth)
    {
        QWidget* window = bringUp(route, key, keep);
        QPointer<QWidget> target = findControl(window, control);
        if (!target || !target->isEnabled())
            return; // gone or disabled by an earlier click: nothing to press
        const QString what = control + u' ' + labelOf(target);
        const bool choice = isCurrentChoice(target);
        if (target->focusPolicy() & Qt::ClickFocus)
            target->setFocus(Qt::MouseFocusReason); // the click's own focus is no change
        Snapshot before, after;
        const bool changed = tryPress(
            what, [&] { return !target ? QStringLiteral("gone") : pointAt(target) ? QString() : QStringLiteral("covered"); },
            clickOrMiss, true, choice, &before, &after);
        if (!changed)
            return;

        // A menu it shows: every entry.
        if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) || after.modal == QLatin1String("menu")) {
            walkMenu(route, key, what, keep, [this, route, key, control, keep]() {
                QWidget* widget = findControl(shownWindow(key), control);
                return widget && pointAt(widget) && click();
            }, depth + 1);
            return;
        }
        if (qobject_cast<QComboBox*>(target.data())) {
            walkCombo(route, key, control, keep);
            return;
        }
        if (depth >= kMaxDepth)
            return;
        // A window of its own (a sheet, a message): walked from here.
        for (auto it = after.windows.begin(); it != after.windows.end(); ++it) {
            if (before.windows.contains(it.key()) || caseWindows.contains(it.key()))
                continue;
            QWidget* opened = shownWindow(it.key());
            if (!opened || qobject_cast<QFileDialog*>(opened))
                continue;
            Route next = route;
            next.clicks << control;
            walkWindow(next, it.key(), depth + 1, keep);
            return;
        }
        // Controls it revealed in its window: walked from the state it leads to.
        if (QWidget* same = shownWindow(key)) {
            bool revealed = false;
            for (const QString& c : controlsOf(same))
                revealed = revealed || !siblings.contains(c);
            if (revealed) {
                Route next = route;
                next.clicks << control;
                walkRevealed(next, key, siblings, keep, depth + 1);
            }
        }
    }

    // The controls a click revealed (and only those), from the state it led to.
    void walkRevealed(const Route& route, const QString& key, const QStringList& before, QSet<QString> keep, int depth)
    {
        QWidget* window = bringUp(route, key, keep);
        if (!window)
            return;
        settled();
        if (keep.isEmpty())
            keep = shownWindows();
        QStringList revealed;
        for (const QString& c : controlsOf(window))
            if (!before.contains(c))
                revealed << c;
        const QString state = key + u'|' + revealed.join(u';');
        if (revealed.isEmpty() || walkedStates.contains(state))
            return;
        walkedStates.insert(state);
        for (const QString& control : revealed)
            if (isNew(control) && isMine(depth))
                walkControl(route, key, control, before + revealed, keep, depth);
    }

    // Each entry of the menu that `openMenu` shows (submenus followed), from its window's state.
    void walkMenu(const Route& route, const QString& key, const QString& name, const QSet<QString>& keep,
                  const std::function<bool()>& openMenu, int depth)
    {
        const auto shown = [&] {
            bringUp(route, key, keep);
            settled();
            return openMenu();
        };
        // Entries by their titles along the submenus.
        QList<QStringList> paths;
        const std::function<void(QMenu*, QStringList)> collect = [&](QMenu* m, QStringList prefix) {
            for (QAction* action : m->actions()) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                    continue;
                QStringList path = prefix;
                path << action->text();
                if (action->menu())
                    collect(action->menu(), path);
                else
                    paths << path;
            }
        };
        const QString miss = withMenu(shown, [&](QMenu* menu) {
            collect(menu, {});
            closePopups();
        });
        if (!miss.isEmpty()) {
            ADD_FAILURE() << "the menu " << name.toStdString() << " did not show: " << miss.toStdString();
            return;
        }
        closePopups();
        for (const QStringList& path : paths) {
            if (!isMine(depth))
                continue;
            const QString what = name + QStringLiteral(" ▸ ") + path.join(QStringLiteral(" ▸ "));
            // The state before is taken with the menu closed: what the entry did, not the menu.
            bringUp(route, key, keep);
            const auto press = [&]() -> QString {
                QString entryMiss;
                const QString menuMiss = withMenu(shown, [&](QMenu* menu) {
                    QPointer<QMenu> current = menu;
                    for (int level = 0; level < path.size(); ++level) {
                        QAction* entry = nullptr;
                        for (QAction* action : current->actions())
                            if (action->text() == path[level] && !action->isSeparator())
                                entry = action;
                        if (!entry) {
                            entryMiss = QStringLiteral("no entry ") + path[level];
                            return;
                        }
                        if (!pointAt(current, current->actionGeometry(entry).center())) {
                            entryMiss = QStringLiteral("entry ") + path[level] + QStringLiteral(" covered");
                            return;
                        }
                        if (level + 1 < path.size()) {
                            QMenu* sub = entry->menu();
                            if (!waitUntil([&] { return sub->isVisible(); }, 3000)) {
                                entryMiss = QStringLiteral("no submenu ") + path[level];
                                return;
                            }
                            current = sub;
                        }
                    }
                    if (!click())
                        entryMiss = QStringLiteral("click failed");
                });
                return menuMiss.isEmpty() ? entryMiss : menuMiss;
            };
            tryPress(what, [] { return QString(); }, press, false, false, nullptr, nullptr, false);
        }
    }

    // Each row of the list `find` gives that a click can choose; the chosen one is excused.
    void walkRows(const Route& route, const QString& key, const QString& name,
                  const std::function<QAbstractItemView*()>& find)
    {
        bringUp(route, key);
        QAbstractItemView* view = find();
        if (!view) {
            ADD_FAILURE() << "no list " << name.toStdString();
            return;
        }
        QList<QPersistentModelIndex> rows;
        const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
            for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                const QModelIndex index = view->model()->index(row, 0, parent);
                if (index.flags() & Qt::ItemIsSelectable && index.flags() & Qt::ItemIsEnabled)
                    rows << index;
                collect(index);
            }
        };
        collect({});
        for (const QPersistentModelIndex& index : rows) {
            if (!isMine(0) || !index.isValid())
                continue;
            QAbstractItemView* list = find();
            if (!list)
                continue;
            const QString what = name + QStringLiteral(" ▸ ") + index.data().toString();
            const bool choice = list->selectionModel() && list->selectionModel()->isSelected(index);
            tryPress(
                what,
                [&]() -> QString {
                    list->scrollTo(index);
                    const QRect rect = list->visualRect(index);
                    if (rect.isEmpty())
                        return QStringLiteral("hidden");
                    return pointAt(list->viewport(), rect.center()) ? QString() : QStringLiteral("covered");
                },
                clickOrMiss, true, choice);
        }
    }

    // Each other choice of a picker.
    void walkCombo(const Route& route, const QString& key, const QString& control, const QSet<QString>& keep)
    {
        auto* combo = qobject_cast<QComboBox*>(findControl(bringUp(route, key, keep), control));
        if (!combo)
            return;
        const int count = combo->count();
        for (int index = 0; index < count; ++index) {
            QPointer<QComboBox> picker = qobject_cast<QComboBox*>(findControl(bringUp(route, key, keep), control));
            if (!picker || index == picker->currentIndex())
                continue;
            const QString what = control + QStringLiteral(" ▸ ") + picker->itemText(index);
            const auto aim = [&]() -> QString {
                if (!picker || !pointAt(picker) || !click())
                    return QStringLiteral("picker covered");
                QAbstractItemView* view = picker->view();
                if (!waitUntil([&] { return view->isVisible(); }, 3000))
                    return QStringLiteral("no list");
                const QModelIndex item = picker->model()->index(index, picker->modelColumn());
                view->scrollTo(item);
                return pointAt(view->viewport(), view->visualRect(item).center()) ? QString() : QStringLiteral("item covered");
            };
            tryPress(what, aim, clickOrMiss, false);
        }
    }
};

// --- The app -------------------------------------------------------------------------------------

// The history the launch finds, oldest first: texts, a tagged one, a link, a colour and a text of
// several lines, so every kind of row and menu shows.
AppDelegate& shell()
{
    static const std::vector<Seed> history = [] {
        std::vector<Seed> seeds;
        for (int i = 0; i < 12; ++i)
            seeds.push_back({QStringLiteral("Note %1").arg(i, 2, 10, QLatin1Char('0'))});
        seeds.push_back({QStringLiteral("Tagged note"), ContentType::text, {QStringLiteral("work")}});
        seeds.push_back({QStringLiteral("http://127.0.0.1:9/page"), ContentType::url});
        seeds.push_back({QStringLiteral("first line\nsecond line\nthird line")});
        return seeds;
    }();
    return launch(history, [](ContentView::Dependencies& d) {
        d.restart = [] { desktopRequests().made << QStringLiteral("restart"); };
        d.quit = [] { desktopRequests().made << QStringLiteral("quit"); };
    });
}

QWidget* openOverlay()
{
    if (!panel().isVisible())
        overlay().toggleOverlay();
    // The history is read in slices after the launch: the walk starts once it is all listed (a
    // click may delete some of it later).
    static bool listed = false;
    waitUntil([] {
        return panel().isVisible() && (panel().isActiveWindow() || panel().attachedSheet()) &&
               (listed || content().viewModel().items().size() >= 15) && content().listView()->isVisible();
    });
    listed = true;
    return &panel();
}

QWidget* openSettings(SettingsTab tab)
{
    openOverlay();
    SettingsWindowWiring::open(shell());
    SettingsRouter::shared().setSelectedTab(tab);
    QWidget* window = nullptr;
    waitUntil([&] { return (window = shownWindow(QStringLiteral("com.kestrelworks.Tovan.settings"))) != nullptr; });
    return window;
}

// A right click somewhere in the window, which shows a menu.
struct MenuOpener {
    QString name;
    std::function<bool()> open;
};

struct Case {
    Case(const char* name, QString window, std::function<QWidget*()> open)
        : name(name), window(std::move(window)), open(std::move(open))
    {
    }
    Case& revealing(std::function<void()> card)
    {
        reveal = std::move(card);
        return *this;
    }
    Case& withMenu(const QString& menu, std::function<bool()> opener)
    {
        menus.push_back({menu, std::move(opener)});
        return *this;
    }
    // The rows of a list or tree in the window that a click chooses (a sidebar's topics).
    Case& withRows(const QString& list, std::function<QAbstractItemView*()> find)
    {
        rows.push_back({list, std::move(find)});
        return *this;
    }
    Case& inSlices(int count)
    {
        slices = count;
        return *this;
    }

    const char* name;
    QString window; // the window's key
    std::function<QWidget*()> open;
    // For a card inside a window: what shows it; only its controls are walked.
    std::function<void()> reveal;
    std::vector<MenuOpener> menus;
    std::vector<std::pair<QString, std::function<QAbstractItemView*()>>> rows;
    int slices = 1;
};

const QString kOverlay = QStringLiteral("com.marbletab.overlay");
const QString kSettings = QStringLiteral("com.kestrelworks.Tovan.settings");

ContentView::ItemPtr item(const QString& content)
{
    for (const ContentView::ItemPtr& candidate : assembled::content().viewModel().items())
        if (candidate->content() == content)
            return candidate;
    return nullptr;
}

// A right click on a row in sight.
bool rightClickRow()
{
    OverlayListView* list = content().listView();
    QRect row;
    waitUntil([&] { return !(row = list->visualRect(list->indexAt(list->viewport()->rect().center()))).isEmpty(); },
              5000);
    return !row.isEmpty() && pointAt(list->viewport(), row.center()) && click(3);
}

// A window opened afresh for each control, so no earlier click's leftovers (a condition added,
// a field typed into) change what the next one does.
QWidget* reopened(const QString& key, const std::function<void()>& present)
{
    if (QWidget* shown = shownWindow(key)) {
        // Gone, not only hidden: a sheet that deletes itself on closing stays its opener's sheet
        // until then, and asking for it again in the meantime shows nothing new.
        QPointer<QWidget> closing = shown;
        closing->close();
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !closing || !closing->testAttribute(Qt::WA_DeleteOnClose);
        }, 5000);
        waitUntil([&] { return !shownWindow(key); }, 5000);
    }
    present();
    QWidget* window = nullptr;
    waitUntil([&] { return (window = shownWindow(key)) != nullptr; });
    return window;
}

// A sheet of the overlay, opened by `present` over the shown overlay.
std::function<QWidget*()> overlaySheet(const QString& key, std::function<void()> present)
{
    return [key, present] {
        return reopened(key, [present] {
            openOverlay();
            present();
        });
    };
}

std::vector<Case> cases()
{
    const auto settings = [](SettingsTab tab) { return [tab] { return openSettings(tab); }; };
    std::vector<Case> all{
        Case("Overlay", kOverlay, openOverlay).withMenu(QStringLiteral("row menu"), rightClickRow).inSlices(4),
        Case("SplitCard", kOverlay, openOverlay).revealing([] {
            ContentView& view = content();
            ItemContextMenu* menu = view.itemContextMenu(item(QStringLiteral("first line\nsecond line\nthird line")));
            ItemContextMenuModel::Entry split;
            split.kind = ItemContextMenuModel::Entry::Kind::button;
            split.command = ItemContextMenuModel::Command::splitIntoQueue;
            menu->run(split);
            menu->deleteLater();
        }),
        Case("SettingsGeneral", kSettings, settings(SettingsTab::general)).inSlices(2),
        Case("SettingsOverlay", kSettings, settings(SettingsTab::overlay)).inSlices(2),
        Case("SettingsPaste", kSettings, settings(SettingsTab::paste)),
        Case("SettingsKeyboard", kSettings, settings(SettingsTab::keyboard)).inSlices(8),
        Case("SettingsRulesPrivacy", kSettings, settings(SettingsTab::rulesPrivacy)).inSlices(4),
        Case("SettingsAbout", kSettings, settings(SettingsTab::about)),
        Case("ManageGroups", GroupManagementWindowController::windowID(),
             [] {
                 return reopened(GroupManagementWindowController::windowID(), [] {
                     openOverlay();
                     GroupManagementWindowController::shared().show(0, {});
                 });
             }),
        Case("SmartLists", QStringLiteral("SmartListManagementView:Manage Smart Lists"),
             overlaySheet(QStringLiteral("SmartListManagementView:Manage Smart Lists"),
                          [] { content().sheets().presentSmartListManagement(); })),
        Case("Snippets", QStringLiteral("SnippetsView:Snippets"),
             overlaySheet(QStringLiteral("SnippetsView:Snippets"), [] { content().viewModel().setShowSnippets(true); }))
            .withMenu(QStringLiteral("snippet menu"),
                      [] {
                          QListView* list = nullptr;
                          QRect row;
                          waitUntil(
                              [&] {
                                  QWidget* sheet = shownWindow(QStringLiteral("SnippetsView:Snippets"));
                                  list = sheet ? sheet->findChild<QListView*>() : nullptr;
                                  row = list && list->model()->rowCount() > 0
                                            ? list->visualRect(list->model()->index(0, 0))
                                            : QRect();
                                  return !row.isEmpty();
                              },
                              10000);
                          if (row.isEmpty()) {
                              qWarning("snippet menu: the snippets list shows no row");
                              return false;
                          }
                          if (!pointAt(list->viewport(), row.center())) {
                              const QWidget* hit = QApplication::widgetAt(list->viewport()->mapToGlobal(row.center()));
                              qWarning("snippet menu: the pointer is not on the row but on %s %s",
                                       hit ? hit->metaObject()->className() : "nothing",
                                       hit ? qPrintable(hit->window()->objectName()) : "");
                              return false;
                          }
                          return click(3);
                      }),
        Case("ClearHistory", QStringLiteral("ClearHistoryPicker:Clear History"),
             overlaySheet(QStringLiteral("ClearHistoryPicker:Clear History"), [] { content().sheets().presentClearHistory(false); })),
        Case("EditItem", QStringLiteral("EditItemSheet:Edit Item"),
             overlaySheet(QStringLiteral("EditItemSheet:Edit Item"),
                          [] { content().viewModel().setEditingItem(item(QStringLiteral("Tagged note"))); })),
        Case("AddTag", QStringLiteral("AddTagSheet:Add Tag"),
             overlaySheet(QStringLiteral("AddTagSheet:Add Tag"), [] { content().sheets().openAddTagSheet(item(QStringLiteral("Note 03"))); })),
        Case("PasteQueue", WindowIdentifiers::pasteQueue(),
             [] {
                 if (!shownWindow(WindowIdentifiers::pasteQueue())) {
                     openOverlay();
                     PasteQueueManager::shared().enqueue({item(QStringLiteral("Note 01")), item(QStringLiteral("Note 02"))});
                 }
                 QWidget* hud = nullptr;
                 waitUntil([&] { return (hud = shownWindow(WindowIdentifiers::pasteQueue())) != nullptr; });
                 return hud;
             }),
        Case("Analytics", AnalyticsWindowController::windowID(),
             [] {
                 AnalyticsWindowController::shared().show();
                 return shownWindow(AnalyticsWindowController::windowID());
             }),
        Case("Help", QStringLiteral("Lanternpage.HelpWindow"),
             [] {
                 TovanHelp::show();
                 QWidget* window = nullptr;
                 waitUntil([&] { return (window = shownWindow(QStringLiteral("Lanternpage.HelpWindow"))) != nullptr; });
                 return window;
             })
            .withRows(QStringLiteral("topics"),
                      [] {
                          QWidget* window = shownWindow(QStringLiteral("Lanternpage.HelpWindow"));
                          return window ? window->findChild<QTreeWidget*>() : nullptr;
                      }),
        Case("Welcome", QStringLiteral("com.kestrelworks.Tovan.welcome"),
             [] {
                 shell().showWelcome();
                 return shownWindow(QStringLiteral("com.kestrelworks.Tovan.welcome"));
             }),
    };
    return all;
}

// One slice of one case's walk.
struct Walked {
    int caseIndex;
    int slice;
};

class ControlWalk : public ::testing::TestWithParam<Walked> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        // A text cursor that blinks would look like a change.
        QApplication::setCursorFlashTime(0);
        platform::UserDefaults::standard().set(QStringLiteral("hasCompletedWelcome"), true);
        desktopRequests();
        shell();
    }
};

std::vector<Walked> walks()
{
    std::vector<Walked> all;
    const std::vector<Case> list = cases();
    for (int c = 0; c < int(list.size()); ++c)
        for (int slice = 0; slice < list[size_t(c)].slices; ++slice)
            all.push_back({c, slice});
    return all;
}

} // namespace

TEST_P(ControlWalk, EveryEnabledControlChangesSomething)
{
    const std::vector<Case> all = cases();
    const Case& c = all[size_t(GetParam().caseIndex)];
    Walk walk;
    walk.slice = GetParam().slice;
    walk.slices = c.slices;
    for (const Case& other : all)
        if (other.window != c.window)
            walk.caseWindows << other.window;
    if (c.window == kOverlay)
        walk.tidy = [] {
            // A card left open in the panel by an earlier click goes, as Escape takes it; the list
            // shows the whole history again, as a new showing would.
            if (panel().isVisible() && panel().isActiveWindow() && content().panelModalIsOpen())
                run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Escape")});
            ContentView& view = content();
            if (view.viewModel().selectedCollection() || view.viewModel().selectedSmartList())
                view.commands().selectSurface(1);
            if (view.viewModel().activeFilter() != OverlayFilter::all)
                view.regions().selectFilter(OverlayFilter::all);
            if (!view.search().query().isEmpty())
                view.search().apply(QString());
        };
    const Route route{c.reveal ? std::function<QWidget*()>([&c] {
                                     QWidget* window = c.open();
                                     if (!content().panelModalIsOpen())
                                         c.reveal();
                                     return window;
                                 })
                               : c.open,
                      {}};
    if (c.reveal) {
        // Only the card's controls: those the window shows without it are another case's.
        walk.tidy = {};
        QWidget* window = c.open();
        ASSERT_TRUE(window);
        settled();
        walk.walkRevealed(route, c.window, Walk::controlsOf(window), {}, 0);
    } else {
        walk.walkWindow(route, c.window, 0);
    }
    for (const auto& [list, find] : c.rows) {
        Walk::closeOthers({});
        walk.walkRows(route, c.window, list, find);
    }
    for (const MenuOpener& menu : c.menus) {
        Walk::closeOthers({});
        walk.bringUp(route, c.window);
        walk.walkMenu(route, c.window, menu.name, shownWindows(), menu.open, 0);
    }
    EXPECT_FALSE(walk.clicked.isEmpty()) << "nothing to click";
    EXPECT_TRUE(walk.dead.isEmpty()) << "enabled controls that change nothing:\n  "
                                     << walk.dead.join(QStringLiteral("\n  ")).toStdString();
    std::cout << "walked " << walk.clicked.size() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ControlWalk, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walked>& info) {
                             const Case c = cases()[size_t(info.param.caseIndex)];
                             std::string name = c.name;
                             if (c.slices > 1)
                                 name.append("_").append(std::to_string(info.param.slice));
                             return name;
                         });

#include "ControlWalkX11Tests.moc"
