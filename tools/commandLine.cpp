/*
 * Sorts a command's arguments into operands, declared options and the help flag in a single pass.
 * Results go straight into the caller's CommandLine, so after an error it holds whatever was
 * parsed before the faulty argument.
 */
#include "commandLine.h"

#include <cstddef>

#include "quotedText.h"

namespace hostkit {

std::string parseCommandLine(const std::string& command, const std::vector<std::string>& arguments,
                             const std::vector<KnownOption>& options, CommandLine& line) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The size test makes a lone "-" and an empty argument operands.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without "=", equals is npos and substr takes the whole argument; "--format=json" gives
        // "--format".
        const std::string name = argument.substr(0, equals);
        const KnownOption* option = nullptr;
        for (const KnownOption& known : options) {
            if (name == known.name) option = &known;
        }
        if (option == nullptr) return command + ": unknown option " + quotedText(argument);
        if (!option->takesValue) {
            if (equals != std::string::npos) return (command + ": ").append(name).append(" takes no value");
            // Indexing alone creates the entry with an empty value, which is what has() looks for.
            line.options[name];
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Taken even when it begins with "-"; advancing i keeps it from being parsed again.
            value = arguments[++i];
        }
        if (value.empty()) return (command + ": ").append(name).append(" needs a value");
        line.options[name] = value;
    }
    return std::string();
}

}  // namespace hostkit
