// The one run-time failure type, carrying the original runtime's error numbers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum ErrorNumber : int32_t {
    kErrOverflow = 6,
    kErrSubscript = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrPermissionDenied = 70,
    kErrPathAccess = 75,
    kErrObjectNotSet = 91,
    kErrInvalidPicture = 481,
};

class RuntimeError : public std::runtime_error {
public:
    // A known number takes its standard description unless one is given.
    explicit RuntimeError(int32_t number, std::string description = {}, int32_t line = 0);

    int32_t Number() const { return number_; }
    const std::string& Description() const { return description_; }
    int32_t Line() const { return line_; }

    static std::string StandardDescription(int32_t number);

private:
    int32_t number_;
    std::string description_;
    int32_t line_;
};

// Bounds-checked access: raises error 9 instead of undefined behaviour.
template <typename Container>
auto& At(Container& c, long long index) {
    if (index < 0 || static_cast<unsigned long long>(index) >= c.size()) throw RuntimeError(kErrSubscript);
    return c[static_cast<size_t>(index)];
}
