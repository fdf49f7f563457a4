#pragma once

// The footer switches that the overlay's shortcuts can flip as well as its buttons.
enum class FooterToggle { privacy, sort, snippets, pasteQueue };
