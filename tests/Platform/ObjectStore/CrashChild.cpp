// Inserts and saves records in a loop until it is killed, printing each saved title on standard
// output once its save has returned.

#include "tests/Platform/ObjectStore/TestModels.h"

#include <cstdio>
#include <random>

#include <unistd.h>

// Takes the store path and a title prefix. The exit codes tell failures apart: 2 for wrong
// arguments, 1 for a store error, 3 for a failed write to standard output.
int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    try {
        platform::ModelContainer container(platform::Schema::of<SampleRecord, SampleNote>({1, 0, 0}), QString::fromLocal8Bit(argv[1]));
        platform::ModelContext& context = container.mainContext();
        context.setAutosaveEnabled(false);
        std::mt19937 random(std::random_device{}());
        const QString prefix = QString::fromLocal8Bit(argv[2]);
        for (int i = 0;; ++i) {
            QStringList batch;
            const int size = 1 + int(random() % 3);
            for (int k = 0; k < size; ++k) {
                auto record = std::make_shared<SampleRecord>();
                record->setTitle(QStringLiteral("%1-%2-%3").arg(prefix).arg(i).arg(k));
                record->setPayload(QByteArray(int(random() % 3000), 'p'));
                if (random() % 2)
                    record->setImage(QByteArray(int(random() % 200'000), 'i'));
                context.insert(record);
                batch.append(record->title());
            }
            // The one to three records of a batch are saved together, and their titles share one
            // output line.
            context.save();
            const QByteArray line = (batch.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
            // A direct write leaves nothing in a stdio buffer to be lost in the kill. A kill
            // between save and write leaves stored titles unprinted, so the store may hold one
            // batch more than the output shows.
            if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
                return 3;
        }
    } catch (const platform::StoreError& error) {
        std::fprintf(stderr, "store error: %s\n", error.what());
        return 1;
    }
}
