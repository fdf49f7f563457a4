#pragma once

#include "Marbletab/Models/ContentType.h"

#include <QString>

// The symbol that stands for a content type: "doc.text", "link", "photo", … ("doc" for files).
QString contentTypeSymbol(ContentType type);
