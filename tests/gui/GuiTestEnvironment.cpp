// Gives the GUI tests a wx application on the display, and turns wx assertions and dialogs
// nobody expected into test failures instead of hangs.
#include "GuiFixtures.h"
#include "TestingHook.h"
#include "app/uAbout.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
        << message.utf8_string();
}

// Registered before every test's own hook, so it only sees dialogs the test did not answer.
// The About box is shown for real; anything else would wait for a user who is not there.
class RefuseUnexpectedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<TpAbout*>(dialog) != nullptr) {
            return wxID_NONE;
        }
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wxApp::SetInstance(new wxApp);
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run the tests under xvfb-run -a";
        wxSetAssertHandler(FailOnAssert);
        refuse_.Register();
    }
    void TearDown() override {
        refuse_.Unregister();
        wxEntryCleanup();
        gritwheel::test::RemoveTestFolders();
    }

private:
    RefuseUnexpectedDialogs refuse_;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace
