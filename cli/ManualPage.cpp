#include "ManualPage.h"

#include "OptionTable.h"
#include "platform/Error.h"

namespace gritwheel::cli {

namespace {

// A word in roff: a minus is a hyphen there unless escaped.
std::string Roff(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '-') {
            escaped += "\\-";
        } else if (c == '\\') {
            escaped += "\\e";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Bold(std::string_view text) {
    return "\\fB" + Roff(text) + "\\fR";
}

// The tag: "\fB\-o\fR, \fB\-\-output\fR \fIDIR\fR".
std::string TagOf(const OptionDefinition& option) {
    std::string tag;
    if (!option.Short.empty()) {
        tag += Bold(option.Short) + ", ";
    }
    tag += Bold(option.Long);
    if (option.Value.empty()) {
        return tag;
    }
    if (!option.ValueIsWords) {
        return tag + " \\fI" + Roff(option.Value) + "\\fR" + (option.Repeats ? "..." : "");
    }
    tag += " ";
    for (std::size_t start = 0; start <= option.Value.size();) {
        const std::size_t end = std::min(option.Value.find('|', start), option.Value.size());
        if (start != 0) {
            tag += '|';
        }
        tag += Bold(option.Value.substr(start, end - start));
        start = end + 1;
    }
    return tag;
}

} // namespace

std::string ManualOptions() {
    std::string text;
    for (const OptionDefinition& option : Options()) {
        text += ".TP\n" + TagOf(option) + "\n" + std::string(option.Manual);
    }
    return text;
}

std::string ManualPage(std::string_view source) {
    // The line feeds on both sides keep the mark from matching inside a longer line.
    const std::string mark = "\n" + std::string(kManualOptionsMark) + "\n";
    const std::size_t at = source.find(mark);
    if (at == std::string_view::npos) {
        throw Error("The man page's source has no line \"" + std::string(kManualOptionsMark) +
                    "\"");
    }
    const std::size_t after = at + mark.size();
    return std::string(source.substr(0, after)) + ManualOptions() +
           std::string(source.substr(after));
}

} // namespace gritwheel::cli
