// The messages of the generated benchmark catalogues: English user-interface texts,
// unique by the number each carries, and a translation of each. The generator that
// writes the .po files and the benchmarks that look the keys up share this code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostkit::bench {

// Key number index, at least minimumLength characters long (whole words are added).
inline std::string messageKey(std::uint32_t index, std::size_t minimumLength = 0) {
    static const char* const kVerbs[] = {
        "Cannot open",   "Unable to save",      "Failed to load",       "Could not find", "Do you want to delete",
        "Please select", "Error while reading", "Click here to update", "Waiting for",    "Finished copying"};
    static const char* const kObjects[] = {"the selected file",       "the project settings",     "the printer driver",
                                           "the user profile",        "the network drive",        "the backup archive",
                                           "the report template",     "the language pack",        "the toolbar layout",
                                           "the spelling dictionary", "the recent documents list"};
    static const char* const kTails[] = {"",
                                         " now",
                                         " again later",
                                         " before you continue",
                                         " for all users",
                                         " in the background",
                                         " and restart the application"};
    // A fixed scramble of the number, so that neighbouring keys differ early.
    std::uint32_t mix = index * 2654435761U;
    std::string key = kVerbs[mix % 10];
    key += ' ';
    key += kObjects[(mix >> 8) % 11];
    key += kTails[(mix >> 16) % 7];
    key += " (item ";
    key += std::to_string(index);
    key += ")";
    while (key.size() < minimumLength) key += " and so on";
    return key;
}

// What the catalogues translate key into: plain ASCII, so that it reads the same in
// every code page.
inline std::string messageTranslation(const std::string& key) {
    std::string translation = "[xx] ";
    for (const char c : key) translation += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return translation;
}

// A key no catalogue has: the key of index with something after it.
inline std::string missingKey(std::uint32_t index) { return messageKey(index) + " is not translated"; }

}  // namespace hostkit::bench
