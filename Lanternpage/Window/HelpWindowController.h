#pragma once

#include "Lanternpage/Model/HelpContent.h"
#include "Lanternpage/Views/HelpMarkdownView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace lanternpage {

class HelpViewModel;

// Opens the one help window of the process: the first request builds it with a fresh view model,
// later ones bring it to the front and may select a topic, and closing it deletes both, so the
// next request starts afresh. Main thread only.
class HelpWindowController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Brings a window to the front and gives it the focus.
        std::function<void(QWidget* window)> activate;
        // Wraps the window's content (the application's look); returns what the window shows.
        std::function<QWidget*(QWidget* content)> decorate;
        HelpMarkdownView::Dependencies markdown;
        static Dependencies live();
    };

    static constexpr const char* windowIdentifier = "Lanternpage.HelpWindow";

    static HelpWindowController& shared();
    explicit HelpWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~HelpWindowController() override;

    // The shared controller's dependencies, for the application to set its look once.
    void setDependencies(Dependencies dependencies) { d_ = std::move(dependencies); }

    static void showHelp(const HelpContent& content, const std::optional<QString>& topicID = std::nullopt);
    // Opens or raises the window, then selects `topicID` when the content has it.
    void present(const HelpContent& content, const std::optional<QString>& topicID = std::nullopt);

    QWidget* window() const { return window_; }
    HelpViewModel* viewModel() const;

private:
    void applyTopicSelection(const std::optional<QString>& topicID, const HelpContent& content);

    Dependencies d_;
    QPointer<QWidget> window_;
    QPointer<HelpViewModel> viewModel_;
};

} // namespace lanternpage
