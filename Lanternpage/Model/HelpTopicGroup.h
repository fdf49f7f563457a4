#pragma once

#include "Lanternpage/Model/HelpTopic.h"

#include <QList>
#include <QString>

namespace lanternpage {

// One sidebar section: its name (empty for the ungrouped topics) and its topics in content order.
struct HelpTopicGroup {
    QString name;
    QList<HelpTopic> topics;

    friend bool operator==(const HelpTopicGroup&, const HelpTopicGroup&) = default;
};

} // namespace lanternpage
