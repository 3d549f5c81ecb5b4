#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace kestrel {

// Error numbers, in order. 9, 53 and 68 are the ones the windows test for; the rest are ours.
enum ErrorNumber : int {
    ErrOutOfMemory = 7,
    ErrSubscriptOutOfRange = 9,
    ErrBadFileName = 52,
    ErrFileNotFound = 53,
    ErrIo = 57,
    ErrDiskFull = 61,
    ErrDeviceUnavailable = 68,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrInvalidPicture = 481,
    ErrPictureTooLarge = 482,
    ErrCorruptPicture = 483,
    ErrTooManyViewers = 490,
    ErrCannotStartProgram = 495,
};

// A failure as the windows see it: a number and a plain text without a final full stop.
struct Error {
    int number = 0;
    QString text;

    // The catalogue text for a number.
    static Error fromNumber(int number);
    // A number with a text of the caller's in place of the catalogue's (what exactly was wrong).
    static Error withText(int number, const QString& text);
    // Maps an errno value onto the catalogue.
    static Error fromErrno(int errnoValue);

    friend bool operator==(const Error&, const Error&) = default;
};

// The plain text of an error number.
QString errorText(int number);

// A value or the error that prevented it.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

// The outcome of a step that yields nothing but may fail.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// Runs each step in turn, keeps going after a failure and remembers the latest one
// ("errors stepped over").
class ErrorsSteppedOver {
public:
    void run(const std::function<Status()>& step);
    bool failed() const { return latest_.has_value(); }
    const Error& latest() const { return *latest_; }

private:
    std::optional<Error> latest_;
};

} // namespace kestrel
