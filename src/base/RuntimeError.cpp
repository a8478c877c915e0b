/*
 * Builds the run-time error from a number, an optional description and a line number. When no
 * description is given it supplies the standard text for a known number, or a generic text for any
 * other.
 */
#include "base/RuntimeError.h"

// The base is built first and copies the chosen text, so moving description into description_
// afterwards leaves the base message intact.
RuntimeError::RuntimeError(int32_t number, std::string description, int32_t line)
    : std::runtime_error(description.empty() ? StandardDescription(number) : description),
      number_(number),
      description_(description.empty() ? StandardDescription(number) : std::move(description)),
      line_(line) {}

std::string RuntimeError::StandardDescription(int32_t number) {
    switch (number) {
        case kErrOverflow: return "Overflow";
        case kErrSubscript: return "Subscript out of range";
        case kErrDivisionByZero: return "Division by zero";
        case kErrTypeMismatch: return "Type mismatch";
        case kErrFileNotFound: return "File not found";
        case kErrPermissionDenied: return "Permission denied";
        case kErrPathAccess: return "Path/File access error";
        case kErrObjectNotSet: return "Object variable or With block variable not set";
        case kErrInvalidPicture: return "Invalid picture";
        default: return "Application-defined or object-defined error";
    }
}
