#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardCollectionDTO.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardItemDTO.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/ClipboardRuleDTO.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Models/SnippetDTO.h"

#include <memory>

// Conversions between the stored models and their transfer records. Models made from records
// belong to no context; the caller inserts them. None of these fails: every record makes a model.

// Reads the image bytes (loading them from the side table); the listing paths never call it.
// Dropped on the way out: the recovery token, the retention clock and the rich renditions.
ClipboardItemDTO toDTO(const ClipboardItem& item);
// Keeps the record's id. The content type is matched exactly against the eight names (else
// `text`); image text that is not strict base64 gives no image bytes.
std::shared_ptr<ClipboardItem> makeClipboardItem(const ClipboardItemDTO& dto);

// All ten fields, one to one; `placeholders` is taken as it is, never recomputed.
SnippetDTO toDTO(const Snippet& snippet);
std::shared_ptr<Snippet> makeSnippet(const SnippetDTO& dto);

// The system flag is dropped: a record with the Saved group's id makes an ordinary group.
ClipboardCollectionDTO toDTO(const ClipboardCollection& collection);
std::shared_ptr<ClipboardCollection> makeClipboardCollection(const ClipboardCollectionDTO& dto);

// An action that is none of the ten names becomes `trim`.
std::shared_ptr<ClipboardRule> makeClipboardRule(const ClipboardRuleDTO& dto);
