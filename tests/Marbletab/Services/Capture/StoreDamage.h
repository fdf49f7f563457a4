#pragma once

#include <QString>

// Flips the page-type byte of a table's root page, as a bad sector would: the store still opens,
// but reading that table fails. Flipping it again repairs it.
void damageRootPage(const QString& storePath, const QString& table);
