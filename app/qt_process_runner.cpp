#include "app/qt_process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>

#include "meter/update_steps.h"

#include "platform/meter_lock.h"

namespace app {

platform::ProcessExit QtProcessRunner::runAndWait(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  const QString path = QString::fromStdString(program);
  if (!QDir::isAbsolutePath(path)) return {};  // never looked up through a search path
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProgram(path);
#ifdef Q_OS_WIN
  // Windows hands a program one command line text, and the programmer reads
  // its options from that text as written here: unquoted, even where a HEX
  // path holds blanks. Quoting each argument would put quotes into it.
  process.setNativeArguments(list.join(QLatin1Char(' ')));
#else
  process.setArguments(list);
#endif
  // The meter this program holds is the one the started programmer works
  // on: it runs under this program's lock instead of finding the meter in use.
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QString::fromLatin1(platform::kMeterOwnerVariable));
  if (const auto owner = platform::MeterOwnerEntry(); !owner.empty()) {
    const auto equals = owner.find('=');
    environment.insert(QString::fromStdString(owner.substr(0, equals)),
                       QString::fromStdString(owner.substr(equals + 1)));
  }
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return {};
  QElapsedTimer running;
  running.start();
  const auto limit =
      std::chrono::duration_cast<std::chrono::milliseconds>(meter::kProgrammerTimeLimit).count();
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(50)) break;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (running.elapsed() < limit) continue;
    // Hung: a programmer still running after the bound will not finish.
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(-1);
    platform::ProcessExit hung{true, true, -1};
    hung.timedOut = true;
    return hung;
  }
  const bool crashed = process.exitStatus() == QProcess::CrashExit;
  return {true, crashed, crashed ? -1 : process.exitCode()};
}

}  // namespace app
