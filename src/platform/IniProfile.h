// Our own implementation of the two INI-file functions the program relies on.
//
// Files are Windows-style INI files in code page 936: "[section]" lines and
// "key=value" lines, read with LF or CR LF endings and written with CR LF.
// Section and key names match without regard to ASCII case (the bytes of a
// double-byte character always match exactly). Values and names are trimmed
// of blanks and tabs. Every write replaces the file atomically: the new
// content goes to a temporary file in the same folder, which is then renamed
// over the old one, so a crash never leaves a half-written file.
//
// All texts here are code-page-936 bytes; `file` is a path on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of `file`, at most `size` - 1 bytes, or
// `def` (cut the same way) when the file, the section or the key is missing,
// or when `file` is empty. The first matching section and key count.
std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, size_t size, const std::string& file);

// With a key and a value: sets the key, creating the file, the section and
// the key as needed. With a key and no value: deletes the key. With no key:
// deletes the whole section with its keys. A name or value holding CR or LF
// is refused, as is an empty file path. Returns whether the file now holds
// what was asked (deleting from a missing file succeeds without creating it).
bool WritePrivateProfileStringA(std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value, const std::string& file);

// Replaces `file` by `bytes` through a temporary file in the same folder and a
// rename. Returns false (leaving any old file untouched) when it cannot.
bool ReplaceFileAtomically(const std::string& file, std::string_view bytes);

}  // namespace platform
