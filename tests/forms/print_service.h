// A print service of the test's own: the system's cupsd started in a
// folder of its own, with its own configuration, spool, logs and socket,
// listening on nothing else, and the program's print support pointed at
// it for as long as it runs. Its queues print nowhere (file:/dev/null),
// and each job's document stays in the spool, where the test reads what
// reached the queue. The machine's own print service and printers are
// never asked nor changed.
#pragma once

#include <dlfcn.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace orvane::test {

class PrintService {
 public:
  // The test's programs ask the service through this socket.
  static constexpr const char* kHiddenSocket = "/nonexistent/orvane-tests/cups.sock";

  PrintService() {
    namespace fs = std::filesystem;
    for (const char* sub : {"spool/tmp", "cache", "state", "log"})
      fs::create_directories(m_folder.Path(sub));
    m_socket = m_folder.Path("cups.sock");
    Write("cupsd.conf", "Listen " + m_socket +
                            "\n"
                            "Browsing No\n"
                            "LogLevel info\n"
                            "PreserveJobFiles Yes\n"
                            "PreserveJobHistory Yes\n"
                            "DefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                            "  </Limit>\n</Policy>\n");
    Write("cups-files.conf", "ServerRoot " + m_folder.Path("") +
                                 "\n"
                                 "RequestRoot " +
                                 m_folder.Path("spool") + "\nTempDir " +
                                 m_folder.Path("spool/tmp") + "\nCacheDir " +
                                 m_folder.Path("cache") + "\nStateDir " + m_folder.Path("state") +
                                 "\nAccessLog " + m_folder.Path("log/access_log") +
                                 "\nErrorLog " + m_folder.Path("log/error_log") +
                                 "\nPageLog " + m_folder.Path("log/page_log") + "\nPrintcap " +
                                 m_folder.Path("printcap") + "\nFileDevice Yes\n");
    // In the foreground, a child of the test that ends with it.
    m_daemon.setProgram("/usr/sbin/cupsd");
    m_daemon.setArguments({"-f", "-c", QString::fromStdString(m_folder.Path("cupsd.conf")), "-s",
                           QString::fromStdString(m_folder.Path("cups-files.conf"))});
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(10000)) {
      m_failure = "cupsd (package cups-daemon) could not be started: " +
                  m_daemon.errorString().toStdString();
      return;
    }
    // Ready once its socket takes a connection.
    QElapsedTimer clock;
    clock.start();
    while (!Listening()) {
      if (m_daemon.state() != QProcess::Running || clock.elapsed() > 30000) {
        m_failure = "cupsd did not start listening on " + m_socket + ": " +
                    m_daemon.readAll().toStdString() + ErrorLog();
        return;
      }
      QThread::msleep(20);
    }
    // The program's print support asks this service from now on.
    qputenv("CUPS_SERVER", QByteArray::fromStdString(m_socket));
    ForgetServer();
  }

  ~PrintService() {
    qputenv("CUPS_SERVER", kHiddenSocket);
    ForgetServer();
    if (m_daemon.state() != QProcess::NotRunning) {
      m_daemon.terminate();
      if (!m_daemon.waitForFinished(10000)) m_daemon.kill();
      m_daemon.waitForFinished(10000);
    }
  }
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;

  // Why the service is not running; "" when it is.
  const std::string& Failure() const { return m_failure; }

  // The name of the user the jobs are printed for.
  static std::string User() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
  }

  // Runs a program of the service's clients (package cups-client) on this
  // service: "" when it succeeded, else what it said.
  std::string Admin(const QString& program, const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", QString::fromStdString(m_socket));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(30000)) return program.toStdString() + ": " + p.errorString().toStdString();
    const std::string said = p.readAll().toStdString();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return "";
    return program.toStdString() + " " + arguments.join(' ').toStdString() + ": " + said;
  }

  // A queue that prints nowhere, accepting jobs; the service's default
  // printer when asked.
  std::string AddQueue(const std::string& name, bool isDefault) const {
    std::string failure =
        Admin("/usr/sbin/lpadmin",
              {"-p", QString::fromStdString(name), "-E", "-v", "file:///dev/null", "-m", "raw"});
    if (failure.empty() && isDefault)
      failure = Admin("/usr/sbin/lpadmin", {"-d", QString::fromStdString(name)});
    return failure;
  }

  // The documents of the jobs that reached the service, oldest first.
  std::vector<std::string> Documents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path("spool")))
      if (entry.is_regular_file() && entry.path().filename().string()[0] == 'd')
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(Read(name));
    return texts;
  }
  // The titles of the jobs the service holds, done or not, oldest first;
  // asked of it through the print library the program loaded.
  std::vector<std::string> Titles() const {
    struct Job {  // cups_job_t of the library's stable interface
      int id;
      char* dest;
      char* title;
      char* user;
      char* format;
      int state;
      int size;
      int priority;
      time_t completed, created, processed;
    };
    using GetJobs = int (*)(Job** jobs, const char* name, int myJobs, int whichJobs);
    using FreeJobs = void (*)(int count, Job* jobs);
    std::vector<std::string> titles;
    void* library = dlopen("libcups.so.2", RTLD_LAZY);
    if (!library) return {"(libcups.so.2 cannot be loaded)"};
    auto get = reinterpret_cast<GetJobs>(dlsym(library, "cupsGetJobs"));
    auto free = reinterpret_cast<FreeJobs>(dlsym(library, "cupsFreeJobs"));
    Job* jobs = nullptr;
    const int count = get && free ? get(&jobs, nullptr, 0, -1) : -1;
    for (int i = 0; i < count; ++i) titles.push_back(jobs[i].title ? jobs[i].title : "");
    if (count > 0) free(count, jobs);
    dlclose(library);
    return titles;
  }

  std::string ErrorLog() const { return Read(m_folder.Path("log/error_log")); }

 private:
  bool Listening() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    m_socket.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  // The print library keeps the server it first asked; once it is loaded,
  // it is told to read CUPS_SERVER again.
  static void ForgetServer() {
    void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    using SetServer = void (*)(const char*);
    if (auto set = reinterpret_cast<SetServer>(dlsym(library, "cupsSetServer"))) set(nullptr);
    dlclose(library);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_folder.Path(name)) << text;
  }

  TempFolder m_folder;
  std::string m_socket;
  QProcess m_daemon;
  std::string m_failure;
};

}  // namespace orvane::test
