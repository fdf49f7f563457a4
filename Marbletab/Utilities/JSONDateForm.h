#pragma once

// How dates travel in a JSON document: ISO-8601 text in export files and the legacy history
// file, seconds since 2001-01-01 00:00:00 UTC where the default coding is used (the legacy
// settings values, the statistics kept in the settings domain).
enum class JSONDateForm { iso8601, referenceSeconds };
