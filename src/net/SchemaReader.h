// Walks the pieces of a schema text ("1;4;2;16;"): decimal numbers each
// followed by ";". The empty piece after the last ";" is no piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Numbers.h"

class SchemaReader {
public:
    explicit SchemaReader(std::string_view schema) : rest_(schema) {}

    // Takes the next piece; false at the end.
    bool Next(std::string_view& piece) {
        if (rest_.empty()) return false;
        const size_t semi = rest_.find(';');
        if (semi == std::string_view::npos) {
            piece = rest_;
            rest_ = {};
        } else {
            piece = rest_.substr(0, semi);
            rest_.remove_prefix(semi + 1);
        }
        return true;
    }

    // Takes the next type and width pair (a missing width reads as ""); false at the end.
    bool NextPair(std::string_view& type, std::string_view& width) {
        if (!Next(type)) return false;
        if (!Next(width)) width = {};
        return true;
    }

    // Number of pairs left.
    size_t CountPairs() const {
        size_t pieces = 0;
        for (char c : rest_) pieces += (c == ';');
        if (!rest_.empty() && rest_.back() != ';') ++pieces;
        return (pieces + 1) / 2;
    }

    // Numeric value of a piece or field text: its leading number (plain
    // integers are read directly, everything else through num::Val).
    static double Value(std::string_view piece) {
        const bool negative = !piece.empty() && piece[0] == '-';
        const std::string_view digits = negative ? piece.substr(1) : piece;
        if (!digits.empty() && digits.size() <= 15) {
            int64_t v = 0;
            bool plain = true;
            for (char c : digits) {
                if (c < '0' || c > '9') {
                    plain = false;
                    break;
                }
                v = v * 10 + (c - '0');
            }
            if (plain) return static_cast<double>(negative ? -v : v);
        }
        return num::Val(piece);
    }

    // A piece read as a whole number, rounded halves to even and clamped to
    // +-2^31 so that positions computed from it cannot overflow.
    static int64_t Integer(std::string_view piece) {
        const double v = num::RoundHalfEven(Value(piece));
        if (!(v > -2147483648.0)) return v != v ? 0 : -2147483648LL;
        if (v > 2147483648.0) return 2147483648LL;
        return static_cast<int64_t>(v);
    }

private:
    std::string_view rest_;
};
