#include "CommandLine.h"

#include <algorithm>
#include <map>

namespace gritwheel::cli {

const char* const kHelpText =
    "Usage: xpac COMMAND [OPTIONS] [ARGUMENTS]\n"
    "Unpacks Gritwheel XPAC archives, as the desktop program does.\n"
    "\n"
    "Commands:\n"
    "  unpack [--names FILE] [--quiet] ARCHIVE...\n"
    "      write each archive's entries into a folder beside it, named after the archive\n"
    "  list [--names FILE] [--format table|tsv|json] ARCHIVE\n"
    "      show the entries (name, offset, zsize, size, hash) without writing anything\n"
    "  hash TEXT...\n"
    "      print the hash under which an archive lists each path\n"
    "  names [--names FILE] [--collisions]\n"
    "      load the name list and print its record count; --collisions also prints every\n"
    "      hash that different lines share\n"
    "\n"
    "Options:\n"
    "  --names FILE   the name list to use instead of Projects/FileNames.list beside the program\n"
    "  --quiet        no progress bar\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Exit status: 0 every archive completed, 1 an archive was rejected or a run failed,\n"
    "2 a usage error, 3 the hash library cannot be bound.\n";

namespace {
struct CommandShape {
    bool TakesNames;
    bool TakesQuiet;
    bool TakesFormat;
    bool TakesCollisions;
    std::size_t MinOperands;
    std::size_t MaxOperands;
};

const std::map<std::string, CommandShape>& Shapes() {
    constexpr std::size_t many = static_cast<std::size_t>(-1);
    static const std::map<std::string, CommandShape> shapes = {
        {"unpack", {true, true, false, false, 1, many}},
        {"list", {true, false, true, false, 1, 1}},
        {"hash", {false, false, false, false, 1, many}},
        {"names", {true, false, false, true, 0, 0}},
    };
    return shapes;
}

ListFormat ParseFormat(const std::string& text) {
    if (text == "table") {
        return ListFormat::Table;
    }
    if (text == "tsv") {
        return ListFormat::Tsv;
    }
    if (text == "json") {
        return ListFormat::Json;
    }
    throw UsageError("unknown format \"" + text + "\" (table, tsv or json)");
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.empty()) {
        throw UsageError("no command given");
    }
    if (std::find(args.begin(), args.end(), "--help") != args.end() || args[0] == "help") {
        line.Command = "help";
        return line;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        line.Command = "version";
        return line;
    }
    const auto shape = Shapes().find(args[0]);
    if (shape == Shapes().end()) {
        throw UsageError("unknown command \"" + args[0] + "\"");
    }
    line.Command = args[0];
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        // hash takes any text, also one that starts with "--".
        if (optionsEnded || line.Command == "hash" || !arg.starts_with("--")) {
            line.Operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--names" && shape->second.TakesNames) {
            line.NamesPath = value();
        } else if (arg == "--quiet" && shape->second.TakesQuiet) {
            line.Quiet = true;
        } else if (arg == "--format" && shape->second.TakesFormat) {
            line.Format = ParseFormat(value());
        } else if (arg == "--collisions" && shape->second.TakesCollisions) {
            line.Collisions = true;
        } else {
            throw UsageError("\"" + line.Command + "\" takes no option " + arg);
        }
    }
    if (line.Operands.size() < shape->second.MinOperands ||
        line.Operands.size() > shape->second.MaxOperands) {
        throw UsageError("wrong number of arguments for \"" + line.Command + "\"");
    }
    return line;
}

} // namespace gritwheel::cli
