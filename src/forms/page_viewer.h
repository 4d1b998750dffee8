// The program that shows a help page, found before anything is started.
//
// The desktop's opener, given a page no program is set to show, falls back
// to whatever the system offers (a mail-cap entry, a terminal), which may
// show no page at all. So the opener is started only when the desktop
// names a program for HTML pages whose desktop entry is installed and whose
// program is on the path; a browser the user names in the BROWSER
// environment variable is started itself, as the opener would in the end.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace orvane {

// The program that asks the desktop which program shows a kind of file.
inline constexpr const char* kDesktopMimeQuery = "xdg-mime";

struct PageViewer {
  QString program;
  QStringList arguments;  // the page among them
};

// What shows page, started with opener when the desktop's program for HTML
// pages does; nullopt, with the reason in why, when no program can show it.
std::optional<PageViewer> FindPageViewer(const QString& page, const QString& opener,
                                         std::string& why);

}  // namespace orvane
