// "Start with the desktop session" on the settings dialog: the autostart
// entry is written on OK, removed on OK when unticked, read back as the
// box's state, and a failure is told and changes nothing else.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "settings/qt/settings_dialog.h"
#include "support/fakes.h"
#include "support/on_modal.h"

namespace veltra::autostart {
namespace {

class AutostartSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QCheckBox* open() {
        dialog = std::make_unique<settings_dialog::SettingsDialog>(store, window);
        dialog->show();
        return dialog->findChild<QCheckBox*>(QStringLiteral("autostartCheck"));
    }
    void press(const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }
    QString entry() const {
        return config.filePath(QStringLiteral("autostart/veltrascope.desktop"));
    }
    QByteArray entryText() const {
        QFile f(entry());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir config;
    test::MemorySettingsStore store;
    test::FakeWindow window;
    std::unique_ptr<settings_dialog::SettingsDialog> dialog;
};

TEST_F(AutostartSettingTest, OkWritesAValidEntryThatStartsThisProgramAndUntickedOkRemovesIt) {
    QCheckBox* check = open();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Start with the desktop session"));
    EXPECT_FALSE(check->isChecked());
    // Below the drive recorder's row, inside the page.
    EXPECT_GT(check->geometry().top(),
              dialog->findChild<QWidget*>(QStringLiteral("drivesLimitBox"))->geometry().bottom());
    EXPECT_LE(check->geometry().bottom(),
              dialog->findChild<QWidget*>(QStringLiteral("General"))->height());

    check->setChecked(true);
    press("okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QByteArray text = entryText();
    ASSERT_FALSE(text.isEmpty()) << entry().toStdString();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n"))
        << text.toStdString();
    // The file is the setting: nothing of it goes into the store.
    for (const std::string& key : store.writes) {
        EXPECT_EQ(key.find("utostart"), std::string::npos) << key;
    }

    // As the desktop's own tools read it.
    const QString validate =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate (desktop-file-utils) is missing";
    QProcess check1;
    check1.start(validate, {entry()});
    ASSERT_TRUE(check1.waitForFinished(30000));
    EXPECT_EQ(check1.exitCode(), 0) << check1.readAllStandardOutput().toStdString()
                                    << check1.readAllStandardError().toStdString();
    EXPECT_TRUE(check1.readAllStandardOutput().trimmed().isEmpty());

    // Read back from the file.
    check = open();
    EXPECT_TRUE(check->isChecked());
    check->setChecked(false);
    press("okButton");
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(open()->isChecked());
}

TEST_F(AutostartSettingTest, CancelLeavesTheEntryAsItWasAndTheDesktopsOwnSwitchCounts) {
    open()->setChecked(true);
    press("cancelButton");
    EXPECT_FALSE(QFile::exists(entry()));

    // Switched off through the desktop's session settings: shown as off, and
    // OK without a change leaves the desktop's file alone.
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("autostart")));
    const QByteArray off = "[Desktop Entry]\nType=Application\nName=V\nExec=v\nHidden=true\n";
    {
        QFile f(entry());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(off);
    }
    EXPECT_FALSE(open()->isChecked());
    press("okButton");
    EXPECT_EQ(entryText(), off);
}

TEST_F(AutostartSettingTest, AFailureIsToldAndTheDialogStaysWithNothingStored) {
    // The autostart folder's place is taken by a file.
    {
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    open()->setChecked(true);
    QString told;
    test::OnModal answer([&](QWidget* box) {
        if (auto* m = qobject_cast<QMessageBox*>(box)) {
            told = m->text();
        }
        box->close();
    });
    press("okButton");
    ASSERT_TRUE(answer.done());
    EXPECT_TRUE(
        told.contains(QStringLiteral("\"") + entry() + QStringLiteral("\" could not be written")))
        << told.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(store.writes.empty());
    auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("autostartCheck"));
    EXPECT_FALSE(check->isChecked()) << "the box shows what the file says";

    // OK again stores the rest and closes.
    press("okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(store.writes.empty());
}

}  // namespace
}  // namespace veltra::autostart
