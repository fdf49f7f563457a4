/*
 * Builds and shows the help window. showHelp() goes through shared() to present(), which raises an
 * open window or builds model, view and layout, and either way ends in applyTopicSelection().
 * Window and model are held by QPointers that turn null when closing deletes the window, and that
 * null makes the next request build again.
 */
#include "Lanternpage/Window/HelpWindowController.h"

#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Views/HelpWindowView.h"
#include "Platform/ScreenFit.h"
#include "Platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace lanternpage {

namespace {

constexpr QSize kContentSize(820, 560);

} // namespace

HelpWindowController::Dependencies HelpWindowController::Dependencies::live()
{
    Dependencies d;
    d.activate = &platform::WindowSystem::bringToFront;
    d.decorate = [](QWidget* content) { return content; };
    d.markdown = HelpMarkdownView::Dependencies::live();
    return d;
}

HelpWindowController& HelpWindowController::shared()
{
    // Created at first use and not deleted, so its destructor does not run during static
    // destruction.
    static auto* controller = new HelpWindowController(Dependencies::live());
    return *controller;
}

HelpWindowController::HelpWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
}

HelpWindowController::~HelpWindowController()
{
    // Null if the window was closed before, and deleting null does nothing.
    delete window_;
}

HelpViewModel* HelpWindowController::viewModel() const
{
    return viewModel_;
}

void HelpWindowController::showHelp(const HelpContent& content, const std::optional<QString>& topicID)
{
    shared().present(content, topicID);
}

void HelpWindowController::present(const HelpContent& content, const std::optional<QString>& topicID)
{
    // An open window keeps the content it was built with; the new content serves just to check the
    // topic.
    if (window_) {
        d_.activate(window_);
        applyTopicSelection(topicID, content);
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QLatin1String(windowIdentifier));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(content.windowTitle);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                           | Qt::WindowCloseButtonHint);
    // The model lives and dies with the window.
    viewModel_ = new HelpViewModel(content, window);
    auto* view = new HelpWindowView(*viewModel_, d_.markdown);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d_.decorate(view));
    window->resize(kContentSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On an available area of 1920 by 1080 at the origin, the top left corner lands at (550,
        // 260).
        QRect frame(QPoint(), kContentSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    platform::ScreenFit::fitToScreen(*window);
    window_ = window;
    d_.activate(window_);
    applyTopicSelection(topicID, content);
}

void HelpWindowController::applyTopicSelection(const std::optional<QString>& topicID, const HelpContent& content)
{
    if (!topicID || !viewModel_)
        return;
    // An id that the content lacks leaves the selection as it is.
    for (const HelpTopic& topic : content.topics) {
        if (topic.id == *topicID) {
            viewModel_->setSelection(*topicID);
            return;
        }
    }
}

} // namespace lanternpage
