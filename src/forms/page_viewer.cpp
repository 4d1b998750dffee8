#include "forms/page_viewer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>

namespace orvane {

namespace {

constexpr int kQueryWaitMs = 10000;

// The program a command line starts: its first word, with the quotes of a
// desktop entry's Exec key taken off.
QString FirstWord(const QString& command) {
  const QString line = command.trimmed();
  if (line.startsWith('"')) {
    const qsizetype close = line.indexOf('"', 1);
    return close > 0 ? line.mid(1, close - 1) : line.mid(1);
  }
  return line.section(' ', 0, 0, QString::SectionSkipEmpty);
}

// The path of program when it can be started: an executable file given by
// its path, or found on the PATH by its name; "" when it cannot.
QString Installed(const QString& program) {
  if (program.contains('/')) {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
  }
  return QStandardPaths::findExecutable(program);
}

// The folders that hold desktop entries, the user's first, as the opener
// searches them.
QStringList ApplicationFolders() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString home = env.value("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + "/.local/share";
  QString system = env.value("XDG_DATA_DIRS");
  if (system.isEmpty()) system = "/usr/local/share/:/usr/share/";
  QStringList folders;
  for (const QString& data : (home + ":" + system).split(':', Qt::SkipEmptyParts))
    folders << data + "/applications";
  return folders;
}

// The desktop entry named id in the folders or their subfolders; "" when
// none is installed.
QString FindEntry(const QString& id) {
  for (const QString& folder : ApplicationFolders()) {
    if (QFileInfo(folder + "/" + id).isFile()) return folder + "/" + id;
    QDirIterator below(folder, {id}, QDir::Files, QDirIterator::Subdirectories);
    if (below.hasNext()) return below.next();
  }
  return {};
}

// The Exec key of the entry's [Desktop Entry] group.
QString ExecOf(const QString& entry) {
  QFile file(entry);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&file);
  bool inGroup = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith('[')) {
      inGroup = line == "[Desktop Entry]";
    } else if (inGroup && line.startsWith("Exec=")) {
      return line.mid(5);
    }
  }
  return {};
}

// The browsers of the BROWSER variable, in order, each a command line in
// which "%s" stands for the page (the page goes last when it has none):
// the first one installed.
std::optional<PageViewer> NamedBrowser(const QString& browsers, const QString& page) {
  for (const QString& command : browsers.split(':', Qt::SkipEmptyParts)) {
    QStringList words = command.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || Installed(words.first()).isEmpty()) continue;
    PageViewer viewer{words.takeFirst(), {}};
    bool placed = false;
    for (QString word : words) {
      if (word.contains("%s")) {
        word.replace("%s", page);
        placed = true;
      }
      viewer.arguments << word;
    }
    if (!placed) viewer.arguments << page;
    return viewer;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PageViewer> FindPageViewer(const QString& page, const QString& opener,
                                         std::string& why) {
  const QString browsers = QProcessEnvironment::systemEnvironment().value("BROWSER");
  if (!browsers.isEmpty()) {
    if (auto viewer = NamedBrowser(browsers, page)) return viewer;
    why = "no browser the BROWSER environment variable names (" + browsers.toStdString() +
          ") is installed";
    return std::nullopt;
  }
  if (Installed(opener).isEmpty()) {
    why = "the desktop opener " + opener.toStdString() +
          " could not be started (it is not installed); it comes with the xdg-utils package, "
          "which scripts/deps.sh installs";
    return std::nullopt;
  }
  QProcess query;
  query.setProgram(kDesktopMimeQuery);
  query.setArguments({"query", "default", "text/html"});
  query.start();
  if (!query.waitForStarted() || !query.waitForFinished(kQueryWaitMs) ||
      query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    query.waitForFinished();
    why = std::string("the desktop cannot be asked which program shows HTML pages (") +
          kDesktopMimeQuery +
          " query default text/html failed); it comes with the xdg-utils package, which "
          "scripts/deps.sh installs";
    return std::nullopt;
  }
  const QString id = QString::fromLocal8Bit(query.readAllStandardOutput())
                         .section(';', 0, 0, QString::SectionSkipEmpty)
                         .trimmed();
  const std::string help = "; help needs a web browser: install one, or name one in the BROWSER "
                           "environment variable";
  if (id.isEmpty()) {
    why = "no program is set to show HTML pages (no web browser is installed)" + help;
    return std::nullopt;
  }
  const QString entry = FindEntry(id);
  if (entry.isEmpty()) {
    why = "the program set to show HTML pages, " + id.toStdString() + ", is not installed" + help;
    return std::nullopt;
  }
  const QString program = FirstWord(ExecOf(entry));
  if (program.isEmpty() || Installed(program).isEmpty()) {
    why = "the program set to show HTML pages (" + entry.toStdString() + ") runs " +
          (program.isEmpty() ? std::string("nothing") : program.toStdString()) +
          ", which is not installed" + help;
    return std::nullopt;
  }
  return PageViewer{opener, {page}};
}

}  // namespace orvane
