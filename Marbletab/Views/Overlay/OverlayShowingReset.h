#pragma once

class ClipboardViewModel;
class OverlaySettings;

namespace OverlayShowingReset {

// What a showing of the overlay keeps of the last one, as the settings have it: the surface (a
// group or a list where its kind is sticky, else History), the chrome's override (unless reset on
// reopening) and the type filter (remembered only while the filter bar shows); the order is always
// by recency. The showing's view state (query, reveals, selection) is reset by its owners. Run
// inside the caller's update batch, so the filters run once for the whole reset.
void resetViewModel(ClipboardViewModel& viewModel, OverlaySettings& settings);

} // namespace OverlayShowingReset
