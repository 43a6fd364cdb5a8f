// The main window's first place, on screens made for the purpose: each case starts its own
// virtual X server of the given size and runs the program on it in a driver process. Xvfb
// stacks the monitors of one server on top of each other, so every case has one.
#include "GuiFixtures.h"
#include "support/ProcessRun.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gritwheel::test {
namespace {

struct Monitor {
    int Width;
    int Height;
};

// An Xvfb server of one monitor; stopped when it goes.
class VirtualScreen {
public:
    explicit VirtualScreen(const Monitor& monitor) {
        std::array<int, 2> pipeEnds{};
        if (pipe(pipeEnds.data()) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        // The server picks a free display and writes its number to the pipe.
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]),
                                              "-nolisten", "tcp"};
        arguments.emplace_back("-screen");
        arguments.emplace_back("0");
        arguments.push_back(std::to_string(monitor.Width) + "x" + std::to_string(monitor.Height) +
                            "x24");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&server_, "Xvfb", nullptr, nullptr, argv.data(), environ);
        close(pipeEnds[1]);
        if (spawned != 0) {
            close(pipeEnds[0]);
            server_ = -1;
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(pipeEnds[0]);
        display_ = ":" + number;
        EXPECT_FALSE(number.empty()) << "Xvfb gave no display";
    }
    ~VirtualScreen() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            int status = 0;
            waitpid(server_, &status, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t server_ = -1;
    std::string display_;
};

// What the driver printed: the window's place and size.
struct Placement {
    bool Read = false;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    wxSize Client;
    int ReportBottom = 0;
    int BarTop = 0;
};

Placement PlaceOnScreen(const VirtualScreen& screen, const ProgramFolderFixture& folder) {
    const std::string display = screen.Display();
    const testing::ProcessResult result =
        testing::RunProcess(GRITWHEEL_PLACEMENT_DRIVER,
                            {folder.FolderText(), GRITWHEEL_HASH_LIBRARY}, folder.Root().string(),
                            [&display] { return ::setenv("DISPLAY", display.c_str(), 1) == 0; });
    const std::string& text = result.Out;
    EXPECT_EQ(result.Status, 0) << text << result.Err;
    Placement placement;
    std::istringstream lines(text);
    std::string word;
    while (lines >> word) {
        if (word == "window" &&
            lines >> placement.X >> placement.Y >> placement.Width >> placement.Height) {
            placement.Read = true;
        }
        if (word == "client") {
            lines >> placement.Client.x >> placement.Client.y;
        }
        if (word == "report") {
            lines >> word >> placement.ReportBottom >> word >> word >> placement.BarTop;
        }
    }
    EXPECT_TRUE(placement.Read) << text;
    return placement;
}

struct ScreenCase {
    const char* Name;
    Monitor Screen;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.Name;
}

class GuiPlacement : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GuiPlacement, CentredOnTheWholeDesktopNeverAboveOrLeftOfIt) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    const Monitor& monitor = GetParam().Screen;
    const VirtualScreen screen(monitor);
    ASSERT_FALSE(screen.Display().empty());
    const Placement placement = PlaceOnScreen(screen, folder);
    ASSERT_TRUE(placement.Read);

    EXPECT_GE(placement.X, 0);
    EXPECT_GE(placement.Y, 0);
    EXPECT_NEAR(placement.X, std::max(0, (monitor.Width - placement.Width) / 2), 1);
    EXPECT_NEAR(placement.Y, std::max(0, (monitor.Height - placement.Height) / 2), 1);
    // However small the screen, the window keeps its size and the bar stays below the report.
    EXPECT_EQ(placement.Client, wxSize(673, 443));
    EXPECT_LT(placement.ReportBottom, placement.BarTop);
}

INSTANTIATE_TEST_SUITE_P(Screens, GuiPlacement,
                         ::testing::Values(ScreenCase{"SmallerThanTheWindow", {640, 420}},
                                           ScreenCase{"RoomAllRound", {1280, 1024}},
                                           ScreenCase{"WideButLow", {1280, 420}},
                                           ScreenCase{"NarrowButHigh", {640, 1024}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& row) {
                             return row.param.Name;
                         });

} // namespace
} // namespace gritwheel::test
