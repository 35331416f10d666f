// The arguments behind a command: operands, and the options the command declares.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hostkit {

struct KnownOption {
    const char* name;  // "--catalog"
    bool takesValue;   // "--catalog PATH" or "--catalog=PATH"; otherwise a flag
};

struct CommandLine {
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // by name; a flag has an empty value
    bool help = false;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    // The value of an option that was given; empty otherwise.
    std::string value(const std::string& option) const {
        const auto found = options.find(option);
        return found == options.end() ? std::string() : found->second;
    }
};

// Splits arguments[1...] (arguments[0] is the command) into operands and the options
// in options; an argument after "--" is an operand, and so is a lone "-". Answers an
// error text, or empty.
std::string parseCommandLine(const std::string& command, const std::vector<std::string>& arguments,
                             const std::vector<KnownOption>& options, CommandLine& line);

}  // namespace hostkit
