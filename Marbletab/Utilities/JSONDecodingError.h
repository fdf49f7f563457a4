#pragma once

#include <QString>

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

// Why a JSON document could not be read: where (a path such as "items[3].useCount") and what.
// It is the error value of every decoder of the app's JSON records, and it can be thrown where a
// caller must pass the failure on.
class JSONDecodingError : public std::runtime_error {
public:
    JSONDecodingError(std::string path, std::string reason)
        : std::runtime_error(path.empty() ? reason : path + ": " + reason)
        , path_(std::move(path))
        , reason_(std::move(reason))
    {
    }

    // Empty for a failure of the document as a whole (not JSON, truncated).
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    std::string path_;
    std::string reason_;
};

// The outcome of decoding: the record, or why there is none.
template <class T>
class DecodeResult {
public:
    DecodeResult(T value) : state_(std::move(value)) {}
    DecodeResult(JSONDecodingError error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }

    // Only when !ok().
    const JSONDecodingError& error() const { return std::get<JSONDecodingError>(state_); }

    // The record, or the error thrown.
    T valueOrThrow() &&
    {
        if (!ok())
            throw error();
        return std::get<T>(std::move(state_));
    }

private:
    std::variant<T, JSONDecodingError> state_;
};
