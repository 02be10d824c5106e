#pragma once

#include <string>
#include <vector>

// A JSON value as read from a tool's output (swaymsg's tree): enough to walk
// objects and arrays and read their strings and numbers.
struct CJson {
    enum class EKind { Null, Bool, Number, String, Array, Object };
    EKind kind = EKind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    // An array's values; an object's, in order, each named by keys[i].
    std::vector<CJson> items;
    std::vector<std::string> keys;

    // The member named key of an object; nullptr when there is none.
    const CJson *Find(const std::string &key) const;
    // The member's string, or "" when it is absent or not a string.
    std::string String(const std::string &key) const;
    // The member's number, or fallback when it is absent or not a number.
    double Number(const std::string &key, double fallback = 0) const;
};

// Reads one JSON document; false (and value left incomplete) if it is not one.
bool ParseJson(const std::string &document, CJson &value);
