/*
 * Keeps a list of capture rules in memory, in step with the library, and applies it to texts. Each
 * change is flushed first and then fetched back by refresh(), which also tells listeners; apply()
 * uses the fetched list without going to the library.
 */
#include "Marbletab/Persistence/CaptureRuleStore.h"

#include "Marbletab/Models/CaptureRules.h"
#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcCaptureRuleStore, "SnippetManager")

using namespace platform;

CaptureRuleStore::CaptureRuleStore(LibraryContext library, QObject* parent)
    : QObject(parent)
    , library_(library)
{
    refresh();
}

bool CaptureRuleStore::refresh()
{
    // Higher priorities come first, and apply() is handed the rules in that order.
    readable_ = library_.refetch<ClipboardRule>(rules_, {{ClipboardRule::Fields::priority, SortOrder::reverse}});
    // Emitted after a failed fetch too; callers tell the two apart by the result.
    Q_EMIT listChanged();
    return readable_;
}

void CaptureRuleStore::add(const std::shared_ptr<ClipboardRule>& rule)
{
    library_.context().insert(rule);
    library_.flush();
    refresh();
}

void CaptureRuleStore::update(const std::shared_ptr<ClipboardRule>&)
{
    // The rule was changed in place by the caller, so flushing is enough and the argument is not
    // needed.
    library_.flush();
    refresh();
}

std::optional<QString> CaptureRuleStore::apply(const QString& text) const
{
    return CaptureRules::apply(rules_, text);
}

void CaptureRuleStore::seedBuiltIns()
{
    // After a failed fetch an empty list does not prove that there are no rules, and seeding could
    // add the built-in ones twice.
    if (!readable_) {
        qCWarning(lcCaptureRuleStore) << "could not read capture rules; built-in rules not seeded";
        return;
    }
    // A single rule of any kind stops the seeding, so a built-in rule deleted on its own does not
    // return.
    if (!rules_.empty())
        return;
    library_.context().insert(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Block Passwords"),
                                                              QStringLiteral(".*(password|passwd|pwd).*"),
                                                              ClipboardRule::RuleAction::block, true, 100));
    library_.context().insert(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Trim Whitespace"),
                                                              QStringLiteral(".*"), ClipboardRule::RuleAction::trim,
                                                              true, 1));
    library_.flush();
    refresh();
}
