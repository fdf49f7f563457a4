/*
 * Shows a card with two switches for the automatic capture checks. Each SettingsToggle is given
 * the settings store and its own key, so this class has no change handler and holds no setting
 * itself. The capture checks are not run here.
 */
#include "Marbletab/Views/Settings/AutoBlockSection.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsToggle.h"

#include <QVBoxLayout>

AutoBlockSection::AutoBlockSection(platform::UserDefaults& settings, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(QStringLiteral("Automatic blocking"), this);
    // The tooltip's word list comes from ClipboardManager::passwordKeywords(), joined with commas,
    // so it follows that list without an edit here.
    passwords_ = new SettingsToggle(QStringLiteral("Auto-block password fields"), SettingsKeys::blockPasswords, settings,
                                    section->card());
    // Says what the check really does: it looks for words, not at the field the text came from.
    passwords_->setToolTip(QStringLiteral("Skips any copied text that contains one of these words, in any letter "
                                          "case and also inside longer words (\"secret\" blocks \"Secretary\"): %1. "
                                          "Private keys are skipped too. Turn this off if ordinary copies go missing.")
                               .arg(ClipboardManager::passwordKeywords().join(QStringLiteral(", "))));
    banking_ = new SettingsToggle(QStringLiteral("Auto-block banking information"), SettingsKeys::blockBankingInfo,
                                  settings, section->card());
    banking_->setToolTip(QStringLiteral("Detect and block credit card numbers, SSN, etc."));
    // Rows are added in the order they should appear, with the caption after both.
    section->addRow(passwords_);
    section->addRow(banking_);
    // These ids are how the router refers to the switches. They are plain strings that the
    // compiler does not check, so a renamed id has to be changed wherever it is used.
    SettingsHighlight::attach(passwords_, QStringLiteral("privacy.blockPasswords"), router);
    SettingsHighlight::attach(banking_, QStringLiteral("privacy.blockBanking"), router);
    section->addCaption(QStringLiteral("For your own blocking patterns, add a Block rule below."));
    layout->addWidget(section);
}
