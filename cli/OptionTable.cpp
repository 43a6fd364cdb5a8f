#include "OptionTable.h"

#include "SelectionOptions.h"
#include "platform/DecimalCount.h"
#include "xpac/WriterLimit.h"

#include <algorithm>
#include <optional>

namespace gritwheel::cli {

namespace {

unsigned CountOf(std::string_view given, const std::string& value, unsigned least, unsigned most) {
    const std::optional<std::uint64_t> count = DecimalCount(value, least, most);
    if (!count) {
        throw UsageError(std::string(given) + " takes a number from " + std::to_string(least) +
                         " to " + std::to_string(most) + ", not \"" + value + "\"");
    }
    return static_cast<unsigned>(*count);
}

// Matches the three words exactly, in lower case, so "JSON" is refused. The command is not known
// here: json is accepted as a word for discover as well, and that command's narrower choice is
// kept in the table, as the value text "table|tsv" of its entry in Commands.
ListFormat FormatOf(const std::string& text) {
    if (text == "table") {
        return ListFormat::Table;
    }
    if (text == "tsv") {
        return ListFormat::Tsv;
    }
    if (text == "json") {
        return ListFormat::Json;
    }
    // Reached only when no word matched, an empty value included. The words in this message are
    // written out by hand, so a new format has to be added here as well as above and in the
    // --format row.
    throw UsageError("unknown format \"" + text + "\" (table, tsv or json)");
}

// One thread per core of the largest machines there are, and no more.
constexpr unsigned kMostThreads = 1024;
// More rounds than this find nothing that fewer would not: each one needs new names.
constexpr unsigned kMostRounds = 100;
// Beyond this no run ends within a lifetime.
constexpr std::uint64_t kMostCandidates = std::uint64_t{1} << 48;

const std::vector<OptionDefinition>& Table() {
    static const std::vector<OptionDefinition> table = {
        {
            .Long = "--names",
            .Value = "FILE",
            .Commands =
                {{"unpack"}, {"list"}, {"diff"}, {"names"}, {"unknown"}, {"discover"}, {"pack"}},
            .Help = "the name list to use instead of Projects/FileNames.list beside the program;\n"
                    "given again, the lists are read one after the other, earlier ones winning;\n"
                    "- reads one from standard input",
            .Manual = "The name list to use instead of\n"
                      ".I Projects/FileNames.list\n"
                      "beside the program.\n"
                      "Given more than once, the lists are read one after the other as one list, "
                      "so that a hash two of them name takes the earlier list's name;\n"
                      ".B \\-\\-append\n"
                      "and\n"
                      ".B \\-\\-merge\n"
                      "add to the first.\n"
                      ".B \\-\n"
                      "reads a list from standard input, a pipe too.\n",
            .Store =
                [](CommandLine& line, std::string_view, const std::string& value) {
                    (line.NamesPath.empty() ? line.NamesPath : line.MoreNamesPaths.emplace_back()) =
                        value;
                },
        },
        {
            .Long = "--output",
            .Short = "-o",
            .Value = "DIR",
            .Commands = {{"unpack"}},
            .Help = "make each archive's folder in DIR, which must exist, instead of beside\n"
                    "the archive (for archives in a folder you cannot write)",
            .Manual = ".RB ( unpack )\n"
                      "Makes each archive's folder in\n"
                      ".I DIR\n"
                      "instead of beside the archive, for archives that sit in a folder you "
                      "cannot write.\n"
                      ".I DIR\n"
                      "must exist; it may be a link to a folder.\n"
                      "When it is missing or no folder,\n"
                      ".B xpac\n"
                      "says so, naming it, and ends with status 1 before it unpacks anything.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    if (value.empty()) {
                        throw UsageError(std::string(given) + " needs a folder");
                    }
                    line.OutputFolder = value;
                },
        },
        {
            .Long = "--jobs",
            .Value = "N",
            .Commands = {{"unpack"}},
            .Help = "unpack: make files on N writers at once (1 to 64; default: one per core,\n"
                    "at most 16); the files, rows and errors are the same for every N",
            .Manual = "For\n"
                      ".BR unpack :\n"
                      "make the files on\n"
                      ".I N\n"
                      "writers at once, 1 to 64; the default is one per core, at most 16. Each "
                      "writer makes whole\n"
                      "folders, so the files, the order of the output and the errors are the "
                      "same for every\n"
                      ".IR N ;\n"
                      ".B \\-\\-jobs 1\n"
                      "makes every file in entry order on one thread.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    line.Jobs = CountOf(given, value, 1, kMostWriters);
                },
        },
        {
            .Long = "--typed-unknowns",
            .Commands = {{"unpack"}},
            .Help = "unpack: write unknown entries as __Unknown/HASH.EXT, the extension\n"
                    "the entry's bytes show (dds, png, jpg, tga, ogg, wav, riff, bik, xml, txt)",
            .Manual = "With\n"
                      ".BR unpack :\n"
                      "unknown entries are written as\n"
                      ".IR __Unknown/HASH.EXT ,\n"
                      "with the extension their bytes show.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.TypedUnknowns = true; },
        },
        {
            .Long = "--only",
            .Value = "PATTERN",
            .Repeats = true,
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: only the entries whose name a PATTERN matches: * and ? within\n"
                    "a folder, ** across folders, [...] a set of bytes",
            .Manual = "With\n"
                      ".B unpack\n"
                      "and\n"
                      ".BR list :\n"
                      "only the entries whose resolved name some\n"
                      ".I PATTERN\n"
                      "matches as a whole; may be given more than once.\n"
                      ".B *\n"
                      "is any run of bytes and\n"
                      ".B ?\n"
                      "one byte within a folder,\n"
                      ".B **\n"
                      "any run across folders (\n"
                      ".B **/\n"
                      "also none),\n"
                      ".B [...]\n"
                      "one byte of a set (ranges such as\n"
                      ".BR a\\-z ;\n"
                      ".B !\n"
                      "or\n"
                      ".B ^\n"
                      "first for the bytes not in it).\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.Selection.Only.push_back(value); },
        },
        {
            .Long = "--exclude",
            .Value = "PATTERN",
            .Repeats = true,
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: leave out the entries whose name a PATTERN matches",
            .Manual = "With\n"
                      ".B unpack\n"
                      "and\n"
                      ".BR list :\n"
                      "leave out the entries whose resolved name some\n"
                      ".I PATTERN\n"
                      "matches, as for\n"
                      ".BR \\-\\-only ;\n"
                      "may be given more than once.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.Selection.Exclude.push_back(value); },
        },
        {
            .Long = "--ignore-case",
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: the patterns match letters of either case",
            .Manual = "The patterns of\n"
                      ".B \\-\\-only\n"
                      "and\n"
                      ".B \\-\\-exclude\n"
                      "match ASCII letters of either case.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Selection.IgnoreCase = true; },
        },
        {
            .Long = "--unknown",
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: only the entries the name list does not name",
            .Manual = "With\n"
                      ".B unpack\n"
                      "and\n"
                      ".BR list :\n"
                      "only the entries whose hash the name list does not name.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Selection.UnknownOnly = true; },
        },
        {
            .Long = "--type",
            .Value = "TYPE",
            .Repeats = true,
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: only the entries whose bytes show TYPE (dds, png, jpeg, tga,\n"
                    "ogg, wav, riff, bik, xml, txt)",
            .Manual = "With\n"
                      ".B unpack\n"
                      "and\n"
                      ".BR list :\n"
                      "only the entries whose first bytes show\n"
                      ".IR TYPE ,\n"
                      "one of the types\n"
                      ".B unknown\n"
                      "shows, in either case: dds, png, jpeg, tga, ogg, wav, riff, bik, xml, "
                      "txt; may be given more than once.\n",
            .Store =
                [](CommandLine& line, std::string_view, const std::string& value) {
                    CheckTypeName(value);
                    line.Selection.Types.push_back(value);
                },
        },
        {
            .Long = "--changed-since",
            .Value = "OLD",
            .Commands = {{"unpack"}, {"list"}},
            .Help = "unpack, list: only the entries added or changed since the archive OLD (or\n"
                    "its saved listing), as diff finds them",
            .Manual = "With\n"
                      ".B unpack\n"
                      "and\n"
                      ".BR list :\n"
                      "only the entries that\n"
                      ".B xpac diff\n"
                      ".I OLD ARCHIVE\n"
                      "finds added or changed;\n"
                      ".I OLD\n"
                      "may be an archive or its saved listing.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.Selection.ChangedSince = value; },
        },
        {
            .Long = "--from",
            .Value = "PATH",
            .Repeats = true,
            .Commands = {{"discover"}},
            .Help = "discover: also harvest this file, or the files below this folder",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "also harvest this file, or every regular file below this folder; may be "
                      "given more than once.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.FromPaths.push_back(value); },
        },
        {
            .Long = "--format",
            .Value = "table|tsv|json",
            .ValueIsWords = true,
            .Commands = {{"list"}, {"diff"}, {"unknown"}, {"discover", "table|tsv"}, {"info"}},
            .Help =
                "list, diff, unknown, discover, info: print the rows as a table (the default),\n"
                "tab-separated or json; discover as table or tsv only",
            .Manual = "How\n"
                      ".BR list ,\n"
                      ".BR diff ,\n"
                      ".B unknown\n"
                      "and\n"
                      ".B discover\n"
                      "print their rows, as their commands above tell; the default is\n"
                      ".BR table .\n"
                      ".B discover\n"
                      "lists as\n"
                      ".B table\n"
                      "or\n"
                      ".B tsv\n"
                      "only.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.Format = FormatOf(value); },
        },
        {
            .Long = "--all",
            .Commands = {{"diff"}},
            .Help = "diff: also the entries that are the same",
            .Manual = "With\n"
                      ".BR diff :\n"
                      "also list the entries that are the same.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.All = true; },
        },
        {
            .Long = "--digest",
            .Commands = {{"list"}},
            .Help = "list: add each entry's content digest (XXH3, 64 bits), for diff against\n"
                    "the saved listing once the archive is gone",
            .Manual = "With\n"
                      ".BR list :\n"
                      "add a column with each entry's content digest (XXH3, 64 bits, in\n"
                      "hexadecimal). A listing saved with\n"
                      ".B \\-\\-format json \\-\\-digest\n"
                      "can stand for the old archive of\n"
                      ".BR diff .\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Digest = true; },
        },
        {
            .Long = "--collisions",
            .Commands = {{"names"}},
            .Help = "names: also print every hash that different lines share",
            .Manual = "With\n"
                      ".BR names :\n"
                      "also print every hash that different lines share, with those lines.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Collisions = true; },
        },
        {
            .Long = "--append",
            .Commands = {{"discover"}},
            .Help = "discover: add the seen names to the list, its old lines kept as they are",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "add the seen names to the list as new lines at its end, every old byte "
                      "kept.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Append = true; },
        },
        {
            .Long = "--accept",
            .Value = "made",
            .ValueIsWords = true,
            .Commands = {{"discover"}},
            .Help = "discover: with --append, also add the made names",
            .Manual = "With\n"
                      ".BR \"discover \\-\\-append\" :\n"
                      "also add the made names.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    if (value != "made") {
                        throw UsageError(std::string(given) + " takes \"made\", not \"" + value +
                                         "\"");
                    }
                    line.AcceptMade = true;
                },
        },
        {
            .Long = "--append-to",
            .Value = "FILE",
            .Commands = {{"discover"}},
            .Help = "discover: add what --append leaves out (made names without --accept made,\n"
                    "and guesses) to FILE, made if missing, so that trusted and guessed names\n"
                    "stay apart",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "add what\n"
                      ".B \\-\\-append\n"
                      "leaves out, the made names without\n"
                      ".B \\-\\-accept made\n"
                      "and the guesses that decide their hash, to\n"
                      ".IR FILE ,\n"
                      "made when missing.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    if (value.empty()) {
                        throw UsageError(std::string(given) + " needs a file");
                    }
                    line.AppendTo = value;
                },
        },
        {
            .Long = "--rounds",
            .Value = "N",
            .Commands = {{"discover"}},
            .Help = "discover: search again with the names found, up to N rounds (1 to 100;\n"
                    "default 1), until a round finds nothing new",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "search up to\n"
                      ".I N\n"
                      "rounds, 1 to 100, until one finds nothing new: the names a round decides "
                      "add their folders and file names to the next.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    line.Rounds = CountOf(given, value, 1, kMostRounds);
                },
        },
        {
            .Long = "--max-candidates",
            .Value = "N",
            .Commands = {{"discover"}},
            .Help = "discover: each rule makes at most N names over all rounds (default\n"
                    "1000000000)",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "each rule makes at most\n"
                      ".I N\n"
                      "names over all rounds; the default, a billion, keeps a run within minutes "
                      "even on a huge list. The summary says what each rule left out.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    const std::optional<std::uint64_t> count =
                        DecimalCount(value, 1, kMostCandidates);
                    if (!count) {
                        throw UsageError(std::string(given) + " takes a number from 1 to " +
                                         std::to_string(kMostCandidates) + ", not \"" + value +
                                         "\"");
                    }
                    line.MaxCandidates = *count;
                },
        },
        {
            .Long = "--merge",
            .Value = "OTHER",
            .Repeats = true,
            .Commands = {{"names"}},
            .Help = "names: add the lines the list OTHER has that the list lacks, every old\n"
                    "byte kept, and show each line whose hash the list has already; - reads\n"
                    "OTHER from standard input",
            .Manual = "With\n"
                      ".BR names :\n"
                      "add the lines of the list\n"
                      ".I OTHER\n"
                      "that the name list lacks at its end, every old byte kept; a line whose "
                      "hash the list, or a line taken before, already has is shown and left "
                      "out. May be given more than once. Lines are compared with the first\n"
                      ".B \\-\\-names\n"
                      "list alone, the one written, and the report says how many of the new lines "
                      "each later one holds; each is checked again under the list's lock, so "
                      "that merges at once never add two lines of one hash.\n"
                      ".B \\-\n"
                      "reads\n"
                      ".I OTHER\n"
                      "from standard input.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string& value) { line.MergePaths.push_back(value); },
        },
        {
            .Long = "--threads",
            .Value = "N",
            .Commands = {{"discover"}},
            .Help = "discover: hash on N threads (default: one per core); 1 for a hash\n"
                    "library that must not be called from several threads at once",
            .Manual = "With\n"
                      ".BR discover :\n"
                      "hash on\n"
                      ".I N\n"
                      "threads, 1 to 1024; the default is one per core.\n"
                      "1 serves a hash library that must not be called from several threads "
                      "at once.\n",
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    line.Threads = CountOf(given, value, 1, kMostThreads);
                },
        },
        {
            .Long = "--like",
            .Value = "ORIGINAL",
            .Commands = {{"pack", {}, true}},
            .Help = "pack: the archive FOLDER was unpacked from; the new one starts as its copy",
            .Manual = "With\n"
                      ".BR pack :\n"
                      "the archive the folder was unpacked from. The new archive starts as its "
                      "copy; it is needed.\n",
            // One original only: a second would silently replace the first.
            .Store =
                [](CommandLine& line, std::string_view given, const std::string& value) {
                    if (!line.LikePath.empty()) {
                        throw UsageError(std::string(given) + " is given twice (\"" +
                                         line.LikePath + "\" and \"" + value + "\")");
                    }
                    line.LikePath = value;
                },
        },
        {
            .Long = "--add",
            .Commands = {{"pack"}},
            .Help = "pack: files that name no entry become new entries at the table's end",
            .Manual = "With\n"
                      ".BR pack :\n"
                      "a file that names no entry becomes a new entry at the table's end, "
                      "instead of being left out.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Add = true; },
        },
        {
            .Long = "--compact",
            .Commands = {{"pack"}},
            .Help = "pack: lay every entry out again in offset order, without the gaps",
            .Manual = "With\n"
                      ".BR pack :\n"
                      "every entry is laid out again in offset order, at the original's "
                      "alignment, without its gaps.\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Compact = true; },
        },
        {
            .Long = "--quiet",
            .Commands = {{"unpack"}, {"discover"}, {"pack"}},
            .Help = "unpack, discover, pack: no progress bar or line",
            .Manual = "No progress bar\n"
                      ".RB ( unpack ,\n"
                      ".BR pack )\n"
                      "or progress line\n"
                      ".RB ( discover ).\n",
            .Store = [](CommandLine& line, std::string_view,
                        const std::string&) { line.Quiet = true; },
        },
        {
            .Long = "--",
            .Kind = OptionKind::EndOfOptions,
            .Help = "the end of the options: what follows is an archive or a text, even\n"
                    "\"--help\"",
            .Manual = "Ends the options: what follows is an archive (or for\n"
                      ".BR hash ,\n"
                      "a text), even one named\n"
                      ".BR \\-\\-help .\n",
        },
        {
            .Long = "--help",
            .Short = "-h",
            .Kind = OptionKind::ActsAsCommand,
            .ActsAs = "help",
            .Help = "this text; after a command, that command's usage and options alone",
            .Manual = "Prints the usage text; after a command, as in\n"
                      ".BR \"xpac list \\-\\-help\" ,\n"
                      "only that command's usage and options.\n",
        },
        {
            .Long = "--version",
            .Kind = OptionKind::ActsAsCommand,
            .ActsAs = "version",
            .Help = "the version",
            .Manual = "Prints the version.\n",
        },
    };
    return table;
}

} // namespace

// The whole table as a read-only view, for callers that walk the options in order, as
// ManualOptions does. The span owns nothing; it stays valid because the vector behind it is static
// and constant.
std::span<const OptionDefinition> Options() {
    return Table();
}

// Finds the row for one argument, or null when it is no option of the table. The argument must be
// the option's whole name: "--out" does not find --output, and "--jobs=4" finds nothing, since no
// prefix is tried and no value is split off. The row may belong to other commands than the one
// being run, so a hit says only that the option exists; TakenByCommand answers the rest.
const OptionDefinition* FindOption(std::string_view arg) {
    const auto found = std::find_if(Table().begin(), Table().end(), [&](const auto& option) {
        // Most rows have no Short. Without the test for empty, an empty argument would equal the
        // first such row's missing Short and be taken for --names.
        return option.Long == arg || (!option.Short.empty() && option.Short == arg);
    });
    // Turns the iterator into a pointer to the row in the static table. The caller may keep it but
    // does not own it, and must test it for null before use.
    return found == Table().end() ? nullptr : &*found;
}

// Finds a command's entry in the option's Commands, or null when the command does not take the
// option. For --format, "list" and "discover" each have an entry, while "pack" gives null. The
// three rows without Commands, "--", --help and --version, give null for every command, so they
// have to be told apart by their Kind before null is read as a wrong option.
const TakenBy* TakenByCommand(const OptionDefinition& option, std::string_view command) {
    const auto found = std::find_if(option.Commands.begin(), option.Commands.end(),
                                    [&](const TakenBy& taken) { return taken.Command == command; });
    // The pointer leads into the Commands of the option passed in, so it lives as long as that
    // option does. A row from FindOption or Options lasts; with a temporary copy of one, the
    // result would dangle.
    return found == option.Commands.end() ? nullptr : &*found;
}

// The value text that holds for one command: the entry's own if it has one, else the option's. For
// --format, discover gets "table|tsv" and list gets "table|tsv|json"; for an option without a
// value, such as --quiet, the result is empty. An empty text in the entry thus means no difference
// from the option, and cannot say that a command takes the option without its value.
std::string_view ValueFor(const OptionDefinition& option, const TakenBy& taken) {
    return taken.Value.empty() ? option.Value : taken.Value;
}

} // namespace gritwheel::cli
