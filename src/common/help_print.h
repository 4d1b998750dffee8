// Help contexts, help pages and printing of the log window.
//
// Each window looks up its help context when it loads: the help-context file
// "ZELVORAHLP.INI" in the program folder holds one section per program of
// the family, named after the executable, with one key per window. The help
// itself is a set of HTML pages in the program folder's "help" folder,
// opened in the desktop's web browser: "index.html" is the contents,
// "context-<n>.html" the page of context n.
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

inline constexpr const char* HelpContextFileName = "ZELVORAHLP.INI";

// The help file: the contents page of the help pages.
std::string HelpFileName();

// The help context of a window: the section's "FormMAIN" value (default 1),
// then the value of key with that as its default; 1 when the file is
// missing.
int16_t IOGetHelpContextID(const std::string& key);

// Opens the page of a help context in the browser; context 0, or a context
// without a page of its own, opens the contents. A missing help file is a
// warning naming its path.
void IOShowHelp(int16_t context);

// "Print Log": refuses an empty log window, then prints it (its selection
// when text is selected) after the print dialog.
void IOPrintLog();
// "Print Setup": the printer set-up dialog.
void IOPrintSetup();

}  // namespace orvane
