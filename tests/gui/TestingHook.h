#pragma once

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

// Dialog expectations that are not met fail the test instead of raising a wx assertion.
class TestDialogHook;
#define wxTEST_DIALOG_HOOK_CLASS TestDialogHook
#include <wx/testing.h>

class TestDialogHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};
