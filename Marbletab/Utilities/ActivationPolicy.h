#pragma once

// How the application presents itself: as a regular application while the welcome session
// lasts, otherwise as an accessory (a tray program). Linux desktops have no dock icon or
// application menu bar to switch, so the policy is only recorded for whoever asks for it.
enum class ActivationPolicy { regular, accessory };

ActivationPolicy currentActivationPolicy();
// Records the policy; true when it was accepted (always, here).
bool setActivationPolicy(ActivationPolicy policy);
