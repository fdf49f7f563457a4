#pragma once

#include <QRandomGenerator>
#include <QString>

// Up to `maxLength` UTF-16 units drawn from `alphabet` (lone surrogates too, when it holds them):
// texts for comparing two answers to the same question over many inputs.
inline QString randomText(QRandomGenerator& random, const QString& alphabet, int maxLength)
{
    QString made;
    for (int i = int(random.bounded(maxLength + 1)); i > 0; --i)
        made += alphabet.at(int(random.bounded(alphabet.size())));
    return made;
}
