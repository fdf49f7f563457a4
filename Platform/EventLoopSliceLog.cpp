#include "Platform/EventLoopSliceLog.h"

#include <QString>
#include <QtGlobal>

#include <glib.h>

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A source that never dispatches: GLib calls check() once its poll returned and prepare() before
// it polls again, so the time between the two is the loop's work.
struct SliceSource {
    GSource source;
    double thresholdMs;
    double awakeAt;
};

gboolean prepare(GSource* source, gint* timeout)
{
    auto* slices = reinterpret_cast<SliceSource*>(source);
    *timeout = -1;
    if (slices->awakeAt >= 0) {
        const double now = monotonicMs();
        if (const double slice = now - slices->awakeAt; slice >= slices->thresholdMs)
            std::fprintf(stderr, "main-thread slice %.2f ms at %.1f\n", slice, now);
        slices->awakeAt = -1;
    }
    return FALSE;
}

gboolean check(GSource* source)
{
    reinterpret_cast<SliceSource*>(source)->awakeAt = monotonicMs();
    return FALSE;
}

GSourceFuncs sliceFuncs = {prepare, check, nullptr, nullptr, nullptr, nullptr};

} // namespace

void EventLoopSliceLog::startIfRequested()
{
    bool ok = false;
    const double threshold = qEnvironmentVariable("TOVAN_SLICE_LOG_MS").toDouble(&ok);
    if (!ok)
        return;
    GSource* source = g_source_new(&sliceFuncs, sizeof(SliceSource));
    auto* slices = reinterpret_cast<SliceSource*>(source);
    slices->thresholdMs = threshold;
    slices->awakeAt = -1;
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

} // namespace platform
