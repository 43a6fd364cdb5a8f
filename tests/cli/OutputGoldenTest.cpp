// Every command's rows in every format, against outputs kept beside this file: a change to the
// printers shows here as a changed line, so that table and tsv stay byte for byte what scripts
// read, and json changes only where it is meant to. GRITWHEEL_WRITE_GOLDEN=1 writes the file
// anew from the program's present outputs (then read its diff before keeping it).
#include "CompanionFolder.h"
#include "support/FileContents.h"
#include "support/ProcessRun.h"
#include "support/RawArchive.h"
#include "tools/ArchiveBuilder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::ReadFile;
using gritwheel::testing::WriteFile;
using gritwheel::testing::standin::PathHashOf;

// The outputs by their command line, as "=== ARGS" followed by what the command printed.
using Outputs = std::map<std::string, std::string>;

Outputs ParseOutputs(const std::string& text) {
    Outputs outputs;
    std::istringstream lines(text);
    std::string line;
    std::string* current = nullptr;
    while (std::getline(lines, line)) {
        if (line.starts_with("=== ")) {
            current = &outputs[line.substr(4)];
            continue;
        }
        if (current != nullptr) {
            *current += line + "\n";
        }
    }
    return outputs;
}

std::string OutputsText(const Outputs& outputs) {
    std::string text;
    for (const auto& [args, output] : outputs) {
        text += "=== " + args + "\n" + output;
    }
    return text;
}

class OutputGolden : public gritwheel::testing::CompanionFolder {
protected:
    void SetUp() override {
        // A tab, a byte that is not UTF-8, a folder, and names the list lacks.
        WriteFile(folder_ / "names.list", "a.txt\nb\tc.txt\ncaf\xE9.txt\ndata/d.bin\n");
        const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of it";
        WriteFile(folder_ / "old.xpac",
                  BuildArchive({{PathHashOf("a.txt"), "AAA", 3, 0},
                                {PathHashOf("b\tc.txt"), "BB", 2, 0},
                                {PathHashOf("caf\xE9.txt"), "CC", 2, 0},
                                {PathHashOf("data/d.bin"), "D", 1, 0},
                                {0x0000ABCD, "u", 1, 0},
                                {0x00005678, png, 0, 0},
                                {0x0000EEEE, std::string("\x01\x00\x02", 3), 3, 0}},
                               false));
        WriteFile(folder_ / "new.xpac", BuildArchive({{PathHashOf("b\tc.txt"), "BX", 2, 0},
                                                      {PathHashOf("a.txt"), "AAA", 3, 0},
                                                      {PathHashOf("caf\xE9.txt"), "CC", 2, 0},
                                                      {0x0000ABCD, "uu", 2, 0},
                                                      {0x00001234, "new", 3, 0},
                                                      {0x00005678, png, 0, 0}},
                                                     true));
        WriteFile(folder_ / "from.txt", "data/e.bin\nsome/where/ABCD\n");
        // A layout with something on every line of info: gaps of zeros and not, shared and
        // overlapping ranges, an entry inside the table and one outside the file, a header
        // word equal to the file's size, a ZSize that differs.
        {
            gritwheel::XpacHeader header;
            header.EntryCount = 7;
            header.FifthWord = 324;
            const std::vector<gritwheel::XpacEntry> records = {
                {PathHashOf("a.txt"), 164, 10, 10, 0},
                {PathHashOf("b\tc.txt"), 164, 10, 10, 0},
                {0x00001111, 170, 10, 10, 0},
                {0x00002222, 200, 16, 4, 0},
                {0x00003333, 240, 20, 20, 0},
                {0x00004444, 30, 4, 4, 0},
                {0x00005555, 4000, 8, 8, 0}};
            std::string bytes = gritwheel::testing::RawArchive(header, records);
            bytes.resize(324, '\0');
            for (std::size_t i = 164; i < 324; ++i) {
                bytes[i] = static_cast<char>('a' + i % 26);
            }
            bytes[190] = '\0';
            bytes.replace(216, 24, std::string(24, '\0'));
            WriteFile(folder_ / "layout.xpac", bytes);
        }
        // Names discover finds: seen in a --from file and in an entry's data, and made.
        WriteFile(folder_ / "found.list", "data/cars/car01.dds\nmenu/a.xml\n");
        WriteFile(folder_ / "found.txt", "data/cars/car03.dds\n");
        WriteFile(
            folder_ / "found.xpac",
            BuildArchive({{PathHashOf("data/cars/car01.dds"), "see data/cars/car02.dds", 0, 0},
                          {PathHashOf("data/cars/car02.dds"), "x", 0, 0},
                          {PathHashOf("data/cars/car03.dds"), std::string("\0\1", 2), 0, 0},
                          {PathHashOf("data/cars/car13.dds"), std::string("\0\1", 2), 0, 0}},
                         false));
    }

    std::string Output(const std::vector<std::string>& args) {
        const ProcessResult result = Run(args);
        std::string text = result.Out;
        if (!text.empty() && !text.ends_with('\n')) {
            text += "\n(no line end)\n";
        }
        if (!result.Err.empty()) {
            text += "--- standard error\n" + result.Err;
        }
        return text + "--- status " + std::to_string(result.Status) + "\n";
    }
};

TEST_F(OutputGolden, EveryCommandInEveryFormatPrintsWhatItPrintedBefore) {
    std::vector<std::vector<std::string>> commands;
    for (const std::string format : {"table", "tsv", "json"}) {
        const std::vector<std::string> formatted[] = {
            {"list", "--names", "names.list", "--format", format, "old.xpac"},
            {"list", "--names", "names.list", "--format", format, "--digest", "new.xpac"},
            {"list", "--names", "names.list", "--format", format, "--only", "*.txt", "new.xpac"},
            {"list", "--names", "names.list", "--format", format, "--changed-since", "old.xpac",
             "new.xpac"},
            {"diff", "--names", "names.list", "--format", format, "old.xpac", "new.xpac"},
            {"diff", "--names", "names.list", "--format", format, "--all", "old.xpac", "new.xpac"},
            {"diff", "--names", "names.list", "--format", format, "--all", "old.json", "new.xpac"},
            {"unknown", "--names", "names.list", "--format", format, "old.xpac", "new.xpac"},
            {"info", "--format", format, "old.xpac"},
            {"info", "--format", format, "new.xpac"},
            {"info", "--format", format, "layout.xpac"},
        };
        commands.insert(commands.end(), std::begin(formatted), std::end(formatted));
    }
    for (const std::string format : {"table", "tsv"}) {
        commands.push_back({"discover", "--names", "names.list", "--from", "from.txt", "--quiet",
                            "--format", format, "old.xpac"});
        commands.push_back({"discover", "--names", "found.list", "--from", "found.txt", "--quiet",
                            "--format", format, "found.xpac"});
    }
    commands.push_back({"hash", "a.txt", "b\tc.txt"});
    commands.push_back({"names", "--names", "names.list", "--collisions"});

    // The saved listing the diff reads.
    const ProcessResult saved =
        Run({"list", "--names", "names.list", "--format", "json", "--digest", "old.xpac"});
    ASSERT_EQ(saved.Status, 0) << saved.Err;
    WriteFile(folder_ / "old.json", saved.Out);

    Outputs outputs;
    for (const std::vector<std::string>& args : commands) {
        std::string key;
        for (const std::string& arg : args) {
            key += (key.empty() ? "" : " ") + arg;
        }
        outputs[key] = Output(args);
    }
    const char* write = std::getenv("GRITWHEEL_WRITE_GOLDEN");
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream(GOLDEN_OUTPUTS, std::ios::binary) << OutputsText(outputs);
        GTEST_SKIP() << "wrote " << GOLDEN_OUTPUTS;
    }
    const Outputs golden = ParseOutputs(ReadFile(std::string(GOLDEN_OUTPUTS)));
    for (const auto& [args, output] : outputs) {
        SCOPED_TRACE(args);
        const auto found = golden.find(args);
        ASSERT_NE(found, golden.end()) << "no kept output";
        EXPECT_EQ(output, found->second);
    }
    EXPECT_EQ(golden.size(), outputs.size());
}

} // namespace
