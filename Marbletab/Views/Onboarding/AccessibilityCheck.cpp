/*
 * Keeps the last answer about accessibility trust and, once polling starts, repeats the question
 * on a timer until the answer is yes. Each question goes through refresh(), whose callback is the
 * one place that changes the stored answer.
 */
#include "Marbletab/Views/Onboarding/AccessibilityCheck.h"

#include "Platform/AccessibilityTrust.h"


AccessibilityCheck::Dependencies AccessibilityCheck::Dependencies::live()
{
    Dependencies d;
    d.query = &platform::AccessibilityTrust::query;
    d.requestTrust = &platform::AccessibilityTrust::requestTrust;
    return d;
}

AccessibilityCheck::AccessibilityCheck(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    pollTimer_.setInterval(d_.pollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &AccessibilityCheck::refresh);
}

void AccessibilityCheck::refresh()
{
    d_.query(this, [this](bool trusted) {
        if (trusted != trusted_) {
            trusted_ = trusted;
            Q_EMIT trustedChanged(trusted_);
        }
        // A first "no" matches the initial false and emits no trustedChanged(), so answered() is
        // what tells a listener that a reply came.
        if (trusted_)
            pollTimer_.stop();
        Q_EMIT answered();
    });
}

void AccessibilityCheck::startPolling()
{
    // QTimer::start() on a running timer restarts its interval, so repeated clicks would push the
    // next question back.
    if (!pollTimer_.isActive())
        pollTimer_.start();
}

void AccessibilityCheck::turnOn()
{
    d_.requestTrust();
    startPolling();
}
