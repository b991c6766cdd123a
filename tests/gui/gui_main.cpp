// Entry point of the offscreen GUI tests: a QApplication must exist before
// any widget, and GoogleTest runs inside it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The window opens its data files (lockouts, drives) as it starts: never
    // the user's own. Tests that look at them set their own folder.
    QTemporaryDir data;
    if (!data.isValid()) {
        return 1;
    }
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
