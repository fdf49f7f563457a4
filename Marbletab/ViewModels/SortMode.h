#pragma once

// The order of History, of smart lists and of a search's History section: newest copied first,
// or most recently used first. Never stored.
enum class SortMode { recency, mru };
