/*
 * Checks a candidate shortcut against the policy, the other actions in the store and the desktop's
 * shortcuts, then either stores it or keeps the refusal. Views write through binding() or commit()
 * and read the outcome back through rejection(), lastRejection() and advisories(). One refusal is
 * held for the whole action set, so a new one replaces the last, and changed() tells views when it
 * changes. The store and the engine are borrowed and must outlive the binder.
 */
#pragma once

#include "Chordwell/Binding.h"
#include "Chordwell/ShortcutEngine.h"
#include "Chordwell/ShortcutPolicy.h"
#include "Chordwell/ShortcutRejection.h"
#include "Chordwell/ShortcutStore.h"
#include "Chordwell/SystemShortcutState.h"

#include <optional>
#include <utility>
#include <vector>

namespace chordwell {

// The one gate through which an action set's shortcuts change: it lists a candidate's
// conflicts, refuses a commit that breaks a rule (keeping the refusal for the views), lets an
// advisory-only clash through, and silences the engine while a recorder captures keys.
template <ShortcutAction A>
class ShortcutBinder : public ObservableObject {
public:
    using Traits = ShortcutActionTraits<A>;
    using Rejection = ShortcutRejection;

    ShortcutBinder(ShortcutStore<A>& store, ShortcutEngine<A>* engine, ShortcutPolicy policy,
                   SystemShortcutState systemState, QObject* parent = nullptr)
        : ObservableObject(parent), store_(store), engine_(engine), policy_(std::move(policy)),
          systemState_(std::move(systemState))
    {
    }

    ShortcutStore<A>& store() const { return store_; }
    const ShortcutPolicy& policy() const { return policy_; }
    void setPolicy(ShortcutPolicy policy)
    {
        // Shortcuts already stored are left as they are; the new rules count from the next check,
        // and changed() lets views ask for conflicts again.
        policy_ = std::move(policy);
        Q_EMIT changed();
    }

    // The order of the checks matters: commit() reports the first conflict that isn't advisory. A
    // candidate that lacks a required modifier and is also held by another action is therefore
    // refused for the modifier.
    std::vector<ShortcutConflict> conflicts(A action, const CustomKeyboardShortcut& candidate) const
    {
        std::vector<ShortcutConflict> found;
        if (candidate.isUnbound())
            return found;
        if (!policy_.meetsFloor(candidate))
            found.push_back(ShortcutConflict::missingModifier(policy_.modifierFloor));
        if (auto reserved = policy_.reservation(candidate))
            found.push_back(ShortcutConflict::reservedFor(reserved->name));
        // An action's own current shortcut is no conflict, so saving it again unchanged passes
        // this check.
        if (auto holder = store_.actionBoundTo(candidate); holder && *holder != action)
            found.push_back(ShortcutConflict::usedByAction(Traits::displayName(*holder)));
        if (auto owner = systemState_.ownership(candidate, policy_.systemScope))
            found.push_back(ShortcutConflict::system(owner->name, owner->systemWide));
        return found;
    }

    std::vector<ShortcutConflict> advisories(A action) const
    {
        std::vector<ShortcutConflict> result;
        // Runs the stored shortcut through the same checks as a candidate and keeps only the
        // warnings, which is how a clash that commit() let through stays visible.
        for (const ShortcutConflict& conflict : conflicts(action, store_.shortcut(action))) {
            if (conflict.isAdvisoryOnly())
                result.push_back(conflict);
        }
        return result;
    }

    bool commit(const CustomKeyboardShortcut& candidate, A action)
    {
        // Unbinding breaks no rule, so it skips the checks and also clears an earlier refusal.
        if (candidate.isUnbound()) {
            store_.setShortcut(CustomKeyboardShortcut::none(), action);
            setRefusal(std::nullopt);
            return true;
        }
        for (const ShortcutConflict& conflict : conflicts(action, candidate)) {
            if (!conflict.isAdvisoryOnly()) {
                // The store is untouched on a refusal; the action is kept beside the rejection so
                // that rejection() can match it to its row.
                setRefusal(std::make_pair(action, Rejection{Traits::displayName(action), candidate, conflict}));
                return false;
            }
        }
        store_.setShortcut(candidate, action);
        setRefusal(std::nullopt);
        return true;
    }

    std::optional<Rejection> lastRejection() const
    {
        return refusal_ ? std::optional<Rejection>(refusal_->second) : std::nullopt;
    }

    std::optional<Rejection> rejection(A action) const
    {
        return refusal_ && refusal_->first == action ? std::optional<Rejection>(refusal_->second) : std::nullopt;
    }

    void reset(A action)
    {
        store_.setShortcut(Traits::defaultShortcut(action), action);
        // Clears the refusal even if it belongs to another action, since only one is held.
        setRefusal(std::nullopt);
    }

    void resetAll()
    {
        store_.resetToDefaults();
        setRefusal(std::nullopt);
    }

    // Whether resetAll() would change anything: a shortcut differs from its default, or a
    // refusal is shown.
    bool canResetAll() const
    {
        // A refusal counts because resetAll() clears it even when all shortcuts are at their
        // defaults.
        return refusal_.has_value() || store_.shortcuts() != ShortcutStore<A>::defaultShortcuts();
    }

    Binding<CustomKeyboardShortcut> binding(A action)
    {
        // The setter drops commit()'s result, so a caller learns of a refusal from rejection().
        // Both lambdas capture this, so the binding must not be used after the binder is gone.
        return {[this, action] { return store_.shortcut(action); },
                [this, action](const CustomKeyboardShortcut& value) { commit(value, action); }};
    }

    void onRecordingChange(bool isRecording)
    {
        if (engine_)
            engine_->isRecording = isRecording;
        // Only the start clears the refusal. A recorder saves before it reports the end, so
        // clearing there would wipe out the refusal that save had just produced.
        if (isRecording)
            setRefusal(std::nullopt);
    }

private:
    void setRefusal(std::optional<std::pair<A, Rejection>> refusal)
    {
        // An unchanged refusal emits nothing, which spares views a refresh, for instance when a
        // commit succeeds with no refusal to clear.
        if (refusal == refusal_)
            return;
        refusal_ = std::move(refusal);
        Q_EMIT changed();
    }

    ShortcutStore<A>& store_;
    ShortcutEngine<A>* engine_;
    ShortcutPolicy policy_;
    SystemShortcutState systemState_;
    std::optional<std::pair<A, Rejection>> refusal_;
};

} // namespace chordwell
