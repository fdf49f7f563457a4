#pragma once

#include "Platform/ObjectStore/Field.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class PersistentModel;
struct BackingData;

// Run-time description of a model type: entity (table) name, fields in schema order, and how to
// make an instance for a loaded row. Built once per type by TOVAN_PERSISTENT_MODEL.
class EntityType {
public:
    using Factory = std::function<std::shared_ptr<PersistentModel>(BackingData&&)>;

    EntityType(QString name, std::vector<FieldDescriptor> fields, Factory factory);

    const QString& name() const { return name_; }
    const std::vector<FieldDescriptor>& fields() const { return fields_; }
    const FieldDescriptor& field(int index) const { return fields_[size_t(index)]; }
    int fieldCount() const { return int(fields_.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    std::shared_ptr<PersistentModel> make(BackingData&& data) const { return factory_(std::move(data)); }

private:
    QString name_;
    std::vector<FieldDescriptor> fields_;
    Factory factory_;
};

} // namespace platform
