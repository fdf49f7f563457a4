// Capture of long texts. Everything capture does with a text grows with it (the privacy filters,
// the rules, the content type, the duplicate digest, the character count, the save); for a text
// of many megabytes that would hold the main thread for seconds, so it runs on a worker while the
// main thread only keeps the order: no other copy is taken until the long one is in.
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/CaptureRules.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <QCoreApplication>
#include <QThreadPool>

struct ClipboardManager::LongTextVerdict {
    enum class Outcome { sensitive, blockedByRule, emptyAfterRules, kept };
    Outcome outcome = Outcome::kept;
    // What is kept when it is: the text after the rules, its type, the digest the duplicate test
    // compares and its count of user-perceived characters.
    QString text;
    bool unchanged = false; // the rules left the copy as it was, so its rich forms still fit
    ContentType type = ContentType::text;
    QByteArray digest;
    qsizetype characters = 0;

    // The same steps, in the same order, as captureClipboard() takes for a shorter text.
    static LongTextVerdict examine(const QString& copied, bool blockPasswords, bool blockBanking,
                                   const std::vector<std::shared_ptr<ClipboardRule>>& rules)
    {
        LongTextVerdict verdict;
        if (blocksContent(copied, blockPasswords, blockBanking)) {
            verdict.outcome = Outcome::sensitive;
            return verdict;
        }
        std::optional<QString> processed = CaptureRules::apply(rules, copied);
        if (!processed) {
            verdict.outcome = Outcome::blockedByRule;
            return verdict;
        }
        if (processed->isEmpty()) {
            verdict.outcome = Outcome::emptyAfterRules;
            return verdict;
        }
        verdict.text = std::move(*processed);
        verdict.digest = normalizedDigest(verdict.text);
        verdict.type = ClipboardItem::detectContentType(verdict.text);
        verdict.unchanged = sameText(verdict.text, copied);
        verdict.characters = graphemeCount(verdict.text);
        return verdict;
    }
};

void ClipboardManager::captureLongText(const QString& text, const std::optional<QString>& source)
{
    longTextInHand_ = true;
    // What belongs to this copy is read now, while the clipboard shows it.
    const RichForms rich = keptRichForms(*d_.pasteboard);
    const QDateTime capturedAt = d_.now();
    const bool blockPasswords = SettingsKeys::blockPasswords.read(*d_.settings);
    const bool blockBanking = SettingsKeys::blockBankingInfo.read(*d_.settings);
    QThreadPool::globalInstance()->start([this, alive = std::weak_ptr<int>(lifetime_), text, blockPasswords,
                                          blockBanking, rules = CaptureRules::snapshot(d_.snippets->rules()), rich, source,
                                          capturedAt] {
        LongTextVerdict verdict = LongTextVerdict::examine(text, blockPasswords, blockBanking, rules);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, verdict = std::move(verdict), rich, source, capturedAt] {
                if (!alive.expired())
                    finishLongText(verdict, rich, source, capturedAt);
            },
            Qt::QueuedConnection);
    });
}

void ClipboardManager::finishLongText(const LongTextVerdict& verdict, const RichForms& rich,
                                      const std::optional<QString>& source, const QDateTime& capturedAt)
{
    using Outcome = LongTextVerdict::Outcome;
    longTextInHand_ = false;
    switch (verdict.outcome) {
    case Outcome::sensitive:
        say("Blocked sensitive content");
        break;
    case Outcome::blockedByRule:
        say("Content blocked by rule");
        break;
    case Outcome::emptyAfterRules:
        say("Content empty after rules, skipping");
        break;
    case Outcome::kept:
        if (!items_.empty() && contentDigest(items_.front()) == verdict.digest) {
            say("Duplicate content, skipping");
            break;
        }
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), verdict.text, verdict.type, capturedAt);
        if (verdict.unchanged) {
            item->setRtfData(rich.rtf);
            item->setHtmlData(rich.html);
        }
        item->setSourceApp(source);
        newestDigest_ = {item, item->revision(), verdict.digest}; // remembered before the text leaves memory
        addItem(item);
        d_.recordClipboard(*item, verdict.characters);
        break;
    }
    // Copies made meanwhile wait in the clipboard's queue, or are its current state.
    copiesMayWait_ = true;
    pollTick();
}
