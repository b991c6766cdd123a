// Main: answers --help and --version, makes sure a display can be reached,
// then loads the main window, which runs the program from then on.

#include <QApplication>
#include <QFile>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/qt/display_startup.h"
#include "app/qt/frame_timings.h"
#include "app/qt/main_window.h"
#include "app/qt/shutdown_signals.h"
#include "app/qt/single_instance.h"
#include "app/version.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const veltra::CommandLine commandLine = veltra::ParseCommandLine(args);
    switch (commandLine.action) {
        case veltra::CommandLineAction::ShowHelp:
            std::cout << veltra::ProgramHelpText();
            return std::cout.flush() ? 0 : 2;
        case veltra::CommandLineAction::ShowVersion:
            std::cout << veltra::VersionBanner("veltrascope");
            return std::cout.flush() ? 0 : 2;
        case veltra::CommandLineAction::Refuse:
            std::cerr << veltra::UsageErrorText(commandLine.problem);
            return 2;
        case veltra::CommandLineAction::Run:
            break;
    }
    const veltra::DisplayPlan display = veltra::PlanDisplayForThisSession(args);
    if (!display.reachable) {
        std::cerr << veltra::kNoDisplayMessage << '\n';
        return 2;
    }
    // The platform chosen for the user goes to Qt alone, not to programs
    // started later (a viewer for the read-me).
    if (display.platform) {
        qputenv("QT_QPA_PLATFORM", display.platform->c_str());
    }

    // A changed frame repaints a few small elements of the face. Put through
    // X shared memory, an area must not be painted again before the X server
    // has read it, and Qt waits for the server (a round trip) whenever it
    // would: most changed frames then wake the program twice. Sent down the
    // connection, those few pixels need no wait. Only the X connection made
    // now reads the variable; programs started later do not inherit it.
    const bool sharedMemoryChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!sharedMemoryChosen) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication app(argc, argv);
    if (!sharedMemoryChosen) {
        qunsetenv("QT_XCB_NO_MITSHM");
    }
    if (display.platform) {
        qunsetenv("QT_QPA_PLATFORM");
    }
    QApplication::setOrganizationName(QStringLiteral("Veltrascope"));
    QApplication::setApplicationName(QStringLiteral("Veltrascope"));
    // No application display name: Qt would append it to every window title
    // ("Settings — Veltra Scope"), and each window's title is its own. The
    // desktop file name lets a compositor and launchers match the window with
    // its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("veltrascope"));
    // The window hides itself in the notification area; only its own unload
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // One program per user: a later start hands its command line over.
    veltra::SingleInstance instance(veltra::DefaultInstanceSocketPath());
    if (const auto status = veltra::ClaimOrHandOver(instance, commandLine)) {
        return *status;
    }

    veltra::MainWindow form;
    // Read once: without the variable the timing code is never reached.
    const auto timings = veltra::FrameTimings::FromEnvironment(form);
    // "--replay FILE", or a recording handed over by the file manager.
    if (commandLine.recording) {
        form.ReplayAtStart = QFile::decodeName(QByteArray::fromStdString(*commandLine.recording));
    }
    form.ReplaySpeedAtStart = commandLine.speed;
    // Logout, Ctrl-C and a closed terminal end the program as the close box
    // would, so that geometry, the working log and the port are looked after.
    veltra::ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &veltra::ShutdownSignals::shutdownRequested, &form,
                     [&form] { form.endWithoutQuestion(); });
    form.restoreSettings();
    // A signal taken inside a box that start-up showed has ended the program
    // already; the loop it quit will not run again.
    if (form.unloaded()) {
        return 0;
    }
    instance.serve(
        [&form](const veltra::StartRequest& r) { form.answerLaterStart(r.recording, r.speed); });
    return QApplication::exec();
}
