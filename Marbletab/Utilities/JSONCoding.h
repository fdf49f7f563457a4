#pragma once

#include "Marbletab/Utilities/JSONDateForm.h"
#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// The value forms shared by every JSON record of the app, with strict typed reading.
//
// Writers build nlohmann::ordered_json, so members appear in the order they are inserted.
// Readers take a plain nlohmann::json: the order of what we read never matters, and its sorted
// map keeps parsing an object with very many members linear-logarithmic (ordered_json checks
// every earlier key for each new one).
//
// Every read* function throws JSONDecodingError naming `path` when the value is missing where
// required, null where required, of the wrong JSON type, or of the wrong form.
class JSONCoding {
public:
    using Json = nlohmann::json;
    using OrderedJson = nlohmann::ordered_json;

    // --- writing -------------------------------------------------------------------------

    // Canonical upper-case 8-4-4-4-12 text.
    static std::string uuidText(const QUuid& uuid);
    static std::string dateValueText(const QDateTime& date); // ISO-8601 UTC, whole seconds, "Z"
    static OrderedJson date(const QDateTime& date, JSONDateForm form);
    static std::string text(const QString& text) { return text.toStdString(); }
    // A double, written without ".0" when it is a whole number (736293600, not 736293600.0).
    static OrderedJson number(double value);
    static OrderedJson stringArray(const QStringList& list);
    static OrderedJson uuidArray(const QList<QUuid>& list);

    // Compact or indented UTF-8 text; text that cannot be UTF-8 is replaced, never thrown on.
    static QByteArray dump(const OrderedJson& value, bool pretty);

    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr qint64 referenceDateOffset = 978307200;
    static double referenceSeconds(const QDateTime& date);
    // Nullopt when the seconds are not finite or lie far outside any real date.
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

    // --- reading -------------------------------------------------------------------------

    // Parses a whole document and hands it to `decode`; any failure becomes the error value.
    template <class T>
    static DecodeResult<T> decodeDocument(const QByteArray& bytes,
                                          const std::function<T(const Json&)>& decode)
    {
        try {
            const Json document = parse(bytes);
            return decode(document);
        } catch (const JSONDecodingError& error) {
            return error;
        } catch (const nlohmann::json::exception& error) {
            // Only reachable through a gap in our own type checks; still a value, not a crash.
            return JSONDecodingError({}, std::string("unreadable JSON value: ") + error.what());
        } catch (const std::bad_alloc&) {
            return JSONDecodingError({}, "the document is too large to read");
        }
    }

    // Throws JSONDecodingError when the bytes are not one complete JSON document.
    static Json parse(const QByteArray& bytes);

    static std::string member(const std::string& path, const char* key);
    static std::string element(const std::string& path, std::size_t index);
    static const char* typeName(const Json& value);
    [[noreturn]] static void fail(const std::string& path, const std::string& reason);
    [[noreturn]] static void failType(const std::string& path, const char* expected, const Json& found);

    // The object at `path`, or a failure naming what was there instead.
    static const Json& object(const Json& value, const std::string& path);
    static const Json& array(const Json& value, const std::string& path);

    // The member's value, or nullptr when the key is missing or its value is null.
    static const Json* optionalMember(const Json& object, const char* key);
    // The member's value; missing or null fails.
    static const Json& requiredMember(const Json& object, const char* key, const std::string& path);

    static QString readString(const Json& value, const std::string& path);
    static qint64 readInteger(const Json& value, const std::string& path); // whole JSON numbers in 64-bit range
    static double readNumber(const Json& value, const std::string& path);
    static bool readBool(const Json& value, const std::string& path);
    static QUuid readUUID(const Json& value, const std::string& path); // either letter case
    static QDateTime readDate(const Json& value, const std::string& path, JSONDateForm form);
    // Standard base64 with padding and no line breaks; anything else fails.
    static QByteArray readBase64(const Json& value, const std::string& path);
    static QStringList readStringArray(const Json& value, const std::string& path);
    // An array read whole, element by element; the first failing element fails it.
    template <class T, class ReadElement>
    static QList<T> readArray(const Json& value, const std::string& path, ReadElement&& readElement)
    {
        array(value, path);
        QList<T> list;
        list.reserve(qsizetype(value.size()));
        for (std::size_t index = 0; index < value.size(); ++index)
            list.append(readElement(value[index], element(path, index)));
        return list;
    }
    static QList<QUuid> readUUIDArray(const Json& value, const std::string& path);

    // Reads the members of one object, naming each failure by the member's path.
    class ObjectReader {
    public:
        // Fails unless `value` is an object.
        ObjectReader(const Json& value, std::string path);

        std::string at(const char* key) const { return member(path_, key); }
        const Json& required(const char* key) const { return requiredMember(object_, key, path_); }

        // Required members: missing, null or of the wrong type fails.
        QString string(const char* key) const { return readString(required(key), at(key)); }
        qint64 integer(const char* key) const { return readInteger(required(key), at(key)); }
        double number(const char* key) const { return readNumber(required(key), at(key)); }
        bool boolean(const char* key) const { return readBool(required(key), at(key)); }
        QUuid uuid(const char* key) const { return readUUID(required(key), at(key)); }
        QDateTime date(const char* key, JSONDateForm form) const { return readDate(required(key), at(key), form); }
        QStringList stringArray(const char* key) const { return readStringArray(required(key), at(key)); }
        QList<QUuid> uuidArray(const char* key) const { return readUUIDArray(required(key), at(key)); }

        // A required member read by `read`, one of the read* functions or a lambda of that shape.
        template <class Read>
        auto value(const char* key, Read&& read) const
        {
            return read(required(key), at(key));
        }

        // Optional members: missing or null gives nullopt; a present value must be right.
        // `read` is one of the read* functions (or a lambda of the same shape).
        template <class Read>
        auto optional(const char* key, Read&& read) const
            -> std::optional<std::decay_t<decltype(read(std::declval<const Json&>(), std::string()))>>
        {
            if (const Json* value = optionalMember(object_, key))
                return read(*value, at(key));
            return std::nullopt;
        }
        std::optional<QDateTime> optionalDate(const char* key, JSONDateForm form) const
        {
            return optional(key, [form](const Json& value, const std::string& path) { return readDate(value, path, form); });
        }

    private:
        const Json& object_;
        std::string path_;
    };
};
