/*
 * Turns the argument strings into a CommandLine, or throws UsageError for input it refuses. A
 * table row per command says which shared options it takes and how many operands. ParseCommandLine
 * first finds where the options end and answers help and version from that stretch, then looks up
 * the row and walks the arguments once, left to right. Options it does not know itself are offered
 * to TakeRecoveryOption and TakePackOption, and the two Check functions see the line last.
 */
#include "CommandLine.h"

#include "PackCommands.h"
#include "RecoveryOptions.h"

#include <algorithm>
#include <map>
#include <string>

namespace gritwheel::cli {

// The text repeats rules that the code below enforces, such as the range 1 to 64 in ParseJobs and
// the operand counts in Shapes(), so a change to either must be made in both places.
const char* const kHelpText =
    "Usage: xpac COMMAND [OPTIONS] [--] [ARGUMENTS]\n"
    "Unpacks Gritwheel XPAC archives, as the desktop program does.\n"
    "\n"
    "Commands:\n"
    "  unpack [--names FILE] [--output DIR] [--jobs N] [--typed-unknowns] [--quiet]\n"
    "         ARCHIVE...\n"
    "      write each archive's entries into a folder beside it, named after the archive;\n"
    "      with --output, into a folder of that name in DIR\n"
    "  list [--names FILE] [--format table|tsv|json] ARCHIVE\n"
    "      show the entries (name, offset, zsize, size, hash) without writing anything\n"
    "  hash TEXT...\n"
    "      print the hash under which an archive lists each path; every text is hashed,\n"
    "      also one that starts with \"--\", except a first \"--\", which ends the options\n"
    "  names [--names FILE] [--collisions]\n"
    "      load the name list and print its record count; --collisions also prints every\n"
    "      hash that different lines share\n"
    "  unknown [--names FILE] [--format table|tsv|json] ARCHIVE...\n"
    "      how much of each archive the list names, and each unknown entry's hash, offset,\n"
    "      size and the type its bytes show\n"
    "  discover [--names FILE] [--from PATH]... [--format table|tsv] [--append]\n"
    "           [--accept made] [--threads N] [--quiet] ARCHIVE...\n"
    "      find names for the unknown hashes: strings in the entries and the --from files\n"
    "      (seen), and names made from the list's (made); --append adds the seen ones (and\n"
    "      with --accept made the others) to the list, keeping its old lines as they are\n"
    "  pack [--names FILE] [--add] [--compact] [--quiet] --like ORIGINAL FOLDER NEW\n"
    "      put FOLDER, a tree unpack made of ORIGINAL and then changed, back into the new\n"
    "      archive NEW: unchanged entries, unknown fields and every byte no changed file\n"
    "      covers stay as in ORIGINAL; --add packs files that name no entry as new entries,\n"
    "      --compact lays every entry out again in offset order\n"
    "  info [--format table|tsv|json] ARCHIVE\n"
    "      what the archive's layout shows: byte order, table end, data start, alignment,\n"
    "      gaps, shared and overlapping ranges, what the fifth words and header words hold\n"
    "\n"
    "Options:\n"
    "  --names FILE   the name list to use instead of Projects/FileNames.list beside the program\n"
    "  -o, --output DIR\n"
    "                 make each archive's folder in DIR, which must exist, instead of beside\n"
    "                 the archive (for archives in a folder you cannot write)\n"
    "  --quiet        unpack, discover, pack: no progress bar or line\n"
    "  --typed-unknowns  unpack: write unknown entries as __Unknown/HASH.EXT, the extension\n"
    "                 the entry's bytes show (dds, png, jpg, tga, ogg, wav, riff, bik, xml, txt)\n"
    "  --from PATH    discover: also harvest this file, or the files below this folder\n"
    "  --threads N    discover: hash on N threads (default: one per core); 1 for a hash\n"
    "                 library that must not be called from several threads at once\n"
    "  --jobs N       unpack: make files on N writers at once (1 to 64; default: one per core,\n"
    "                 at most 8); the files, rows and errors are the same for every N\n"
    "  --             the end of the options: what follows is an archive or a text, even\n"
    "                 \"--help\"\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "list prints one row per entry as it reads them. In table and tsv a name's tab, line feed,\n"
    "carriage return and backslash show as \\t \\n \\r \\\\, other control bytes and DEL as\n"
    "\\xHH. In json a name that is not UTF-8 is read as Latin-1 and also given as\n"
    "\"name_bytes\", its bytes in hexadecimal.\n"
    "\n"
    "Exit status: 0 every archive completed; 1 an archive was rejected, a run failed, the list\n"
    "given with --names cannot be read, the folder given with --output is missing, the output\n"
    "cannot be written or memory ran out;\n"
    "2 a usage error; 3 the hash library cannot be found or bound.\n";

namespace {
// The rows in Shapes() fill these fields by position, so adding or moving a field means changing
// every row. Both operand bounds are inclusive.
struct CommandShape {
    bool TakesNames;
    bool TakesOutput;
    bool TakesQuiet;
    bool TakesFormat;
    bool TakesCollisions;
    std::size_t MinOperands;
    std::size_t MaxOperands;
};

const std::map<std::string, CommandShape>& Shapes() {
    // The largest size_t, so the upper bound check can never refuse a line.
    constexpr std::size_t many = static_cast<std::size_t>(-1);
    // Static, so that the iterator from find() and the end() of a second call belong to the same
    // map. As an example, the row for "list" allows --names and --format and exactly one operand.
    // --jobs has no column: the parse loop ties it to "unpack" by name.
    static const std::map<std::string, CommandShape> shapes = {
        {"unpack", {true, true, true, false, false, 1, many}},
        {"list", {true, false, false, true, false, 1, 1}},
        {"hash", {false, false, false, false, false, 1, many}},
        {"names", {true, false, false, false, true, 0, 0}},
        {"unknown", {true, false, false, true, false, 1, many}},
        {"discover", {true, false, true, true, false, 1, many}},
        {"pack", {true, false, true, false, false, 2, 2}},
        {"info", {false, false, false, true, false, 1, 1}},
    };
    return shapes;
}

// Text that is not one or two digits leaves jobs at 0, so the range check refuses it with the same
// message as a number out of range. "8" and "08" give 8; "", "+4", "65" and "064" are refused. The
// length limit also keeps stoul from overflowing.
unsigned ParseJobs(const std::string& text) {
    constexpr unsigned kMostJobs = 64;
    unsigned jobs = 0;
    const bool digits =
        !text.empty() && text.size() <= 2 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        jobs = static_cast<unsigned>(std::stoul(text));
    }
    if (jobs < 1 || jobs > kMostJobs) {
        throw UsageError("--jobs takes a number from 1 to 64, not \"" + text + "\"");
    }
    return jobs;
}

// The match is exact, so "JSON" is refused.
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

// Where the options end: at the first "--" after the command; for hash, which takes any text,
// only when "--" comes first, so that a "--" among the texts is hashed as before.
std::size_t EndOfOptions(const std::vector<std::string>& args) {
    // With `hash -- --help` this gives 1, so "--help" is hashed; with `hash a -- --help` it gives
    // the full size, so help is shown.
    if (args[0] == "hash") {
        return args.size() > 1 && args[1] == "--" ? 1 : args.size();
    }
    // Without a "--", find returns the end and the result is args.size(): all arguments may hold
    // options.
    return static_cast<std::size_t>(std::find(args.begin() + 1, args.end(), "--") - args.begin());
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.empty()) {
        throw UsageError("no command given");
    }
    // EndOfOptions reads args[0], so the check for an empty list must come first.
    const auto options = args.begin() + static_cast<std::ptrdiff_t>(EndOfOptions(args));
    // Here find returns `options` when nothing matches. This runs before the command is looked up,
    // so help is shown even beside an unknown command or a malformed option, and `--help` alone
    // works as args[0].
    if (std::find(args.begin(), options, "--help") != options || args[0] == "help") {
        line.Command = "help";
        return line;
    }
    if (std::find(args.begin(), options, "--version") != options) {
        line.Command = "version";
        return line;
    }
    const auto shape = Shapes().find(args[0]);
    if (shape == Shapes().end()) {
        throw UsageError("unknown command \"" + args[0] + "\"");
    }
    line.Command = args[0];
    const bool hash = line.Command == "hash";
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves the loop's own index, so the loop does not meet the value again. Whatever follows
        // is taken, even another option: `--names --quiet` makes "--quiet" the list's path. `arg`
        // refers to the element, not the index, and so still names the option afterwards.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        // Only the first "--" is dropped; in `unpack -- --` the second is an operand. The operand
        // test must stay ahead of the option tests, or words after "--" would be read as options.
        if (!optionsEnded && arg == "--" && (!hash || i == 1)) {
            optionsEnded = true;
        } else if (optionsEnded || hash || !(arg.starts_with("--") || arg == "-o")) {
            // hash takes any text, also one that starts with "--".
            line.Operands.push_back(arg);
        } else if (arg == "--names" && shape->second.TakesNames) {
            line.NamesPath = value();
        } else if ((arg == "--output" || arg == "-o") && shape->second.TakesOutput) {
            line.OutputFolder = value();
            // Refuses `--output ""`; a missing value has already thrown in value().
            if (line.OutputFolder->empty()) {
                throw UsageError(arg + " needs a folder");
            }
        } else if (arg == "--quiet" && shape->second.TakesQuiet) {
            line.Quiet = true;
        } else if (arg == "--jobs" && line.Command == "unpack") {
            line.Jobs = ParseJobs(value());
        } else if (arg == "--format" && shape->second.TakesFormat) {
            line.Format = ParseFormat(value());
        } else if (arg == "--collisions" && shape->second.TakesCollisions) {
            line.Collisions = true;
        } else if (TakeRecoveryOption(line, arg, value) || TakePackOption(line, arg, value)) {
        } else {
            // Also reached by an option that only another command takes, when its test on the
            // shape fails and neither helper claims it. A helper that returns true needs nothing
            // more, hence the empty branch.
            throw UsageError("\"" + line.Command + "\" takes no option " + arg);
        }
    }
    // Counted after the loop because operands and options may be mixed: `unpack a --quiet b` has
    // two operands.
    if (line.Operands.size() < shape->second.MinOperands ||
        line.Operands.size() > shape->second.MaxOperands) {
        throw UsageError("wrong number of arguments for \"" + line.Command + "\"");
    }
    // Called once every argument is read, so the order in which options were typed cannot affect
    // what these checks see.
    CheckRecoveryOptions(line);
    CheckPackOptions(line);
    return line;
}

} // namespace gritwheel::cli
