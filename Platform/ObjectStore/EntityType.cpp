/*
 * Checks a model type's field list when its run-time description is built, and finds fields by
 * name. A list that breaks a rule throws StoreError of kind misuse, so no description with it
 * comes to exist.
 */
#include "Platform/ObjectStore/EntityType.h"

#include "Platform/ObjectStore/StoreError.h"

namespace platform {

EntityType::EntityType(QString name, std::vector<FieldDescriptor> fields, Factory factory)
    : name_(std::move(name)), fields_(std::move(fields)), factory_(std::move(factory))
{
    // Change tracking keeps one bit per field.
    if (fields_.size() > 64)
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("%1 declares more than 64 fields").arg(name_));
    // QByteArray and its optional form are two different kinds, so both have to be let through.
    for (const FieldDescriptor& field : fields_) {
        const bool bytes = field.kind == fieldKindOf<QByteArray>() || field.kind == fieldKindOf<std::optional<QByteArray>>();
        if (field.options.externalStorage && !bytes)
            throw StoreError(StoreError::Kind::misuse,
                             QStringLiteral("%1.%2: external storage is for byte fields only").arg(name_, field.name));
    }
}

int EntityType::fieldIndex(const QString& name) const
{
    // Names match by exact case, and the result is the index that field() takes.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return int(i);
    return -1;
}

} // namespace platform
