// The main window's menus and the commands behind them.

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "app/qt/readme_window.h"
#include "app/qt/tray.h"
#include "face/qt/twips.h"
#include "main_window_harness.h"
#include "platform/qt/qt_timer.h"
#include "window/qt/border.h"

namespace veltra::test {
namespace {

// One line per item, depth first: indent, object name, caption ("-" for a
// separator), and "hidden" for an item that is not shown.
void Describe(const QMenu* menu, const QString& indent, QStringList& out) {
    // Actions are read in menu order, so the lines come out in the order the user sees them; a
    // submenu's items follow the line of the item that opens it, two spaces further in.
    for (const QAction* a : menu->actions()) {
        QString line = indent + a->objectName() + QLatin1Char(' ') +
                       (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->isVisible()) {
            line += QStringLiteral(" hidden");
        }
        out << line;
        // Only an item that opens a submenu has a menu of its own, and the recursion lists its
        // items at the next depth.
        if (a->menu() != nullptr) {
            Describe(a->menu(), indent + QStringLiteral("  "), out);
        }
    }
}

// Each top-level menu gets an unindented line of name and title, with its items indented under it;
// the pop-up menu is not on the menu bar, so it is added last under its own title.
QStringList AllActions(MainWindow& form) {
    QStringList out;
    for (const QAction* a : form.menuBar()->actions()) {
        out << a->objectName() + QLatin1Char(' ') + a->text();
        Describe(a->menu(), QStringLiteral("  "), out);
    }
    // Listed after the menu bar, so any change in the pop-up menu shows at the end of the tree.
    out << QStringLiteral("popupMenu ") + form.menus().popupMenu->title();
    Describe(form.menus().popupMenu, QStringLiteral("  "), out);
    return out;
}

TEST_F(MainWindowTest, MenuTreeHasEveryCaptionAndNameInOrder) {
    load();
    const QStringList expected = {
        "fileMenu &File",
        "  connectAction &Connect",
        "  disconnectAction &Disconnect",
        "  fileSaveSeparator -",
        "  saveAlertDataAction Save &Alert Data...",
        "  fileExitSeparator -",
        "  exitAction &Exit",
        // The drive recorder's items follow every existing one.
        "  replaySeparator -",
        "  replayDriveAction &Replay Drive...",
        "  exportDriveAction E&xport Drive...",
        "optionsMenu &Options",
        "  portAction &Port...",
        "  settingsAction &Settings...",
        "  logAlertDataAction &Log Alert Data",
        "  showRawAction &Show Raw Messages hidden",
        "  lockoutsAction Loc&kouts...",
        "helpMenu &Help",
        "  hiddenTestAction test hidden",
        "  readMeAction &ReadMe...",
        "  aboutAction &About...",
        "  linkStatusAction &Link Status...",
        "popupMenu &Popup",
        "  popupConnectAction &Connect",
        "  popupDisconnectAction &Disconnect",
        "  popupSaveSeparator -",
        "  popupSaveAlertDataAction Save &Alert Data...",
        "  popupOptionsSeparator -",
        "  popupOptionsMenu &Options",
        "    popupPortAction &Port...",
        "    popupSettingsAction &Settings...",
        "    popupLogAlertDataAction &Log Alert Data",
        "    popupLockoutsAction Loc&kouts...",
        "  popupHelpMenu &Help",
        "    popupReadMeAction &ReadMe",
        "    popupAboutAction &About",
        "    popLinkStatusAction &Link Status...",
        "  popupExitSeparator -",
        "  popupExitAction &Exit",
        "  popReplaySeparator -",
        "  popReplayDriveAction &Replay Drive...",
        "  lockOutCurrentAlertAction Lock Out Current Alert hidden",
    };
    // Joining both lists into one string makes a failure print the whole tree, and a change in
    // order, name, caption or visibility fails the test.
    EXPECT_EQ(AllActions(*form).join('\n').toStdString(), expected.join('\n').toStdString());
    // Nothing carries a shortcut key or starts out checked.
    for (const QAction* a : form->findChildren<QAction*>()) {
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    }
}

// Every item shown in a menu has an access key, and no two in one menu share
// one: Alt and a letter, then the item's letter, reach each of them.
TEST_F(MainWindowTest, EveryMenuItemHasAnAccessKeyOfItsOwnWithinItsMenu) {
    load();
    QList<QMenu*> menus = {form->menus().popupMenu};
    for (const QAction* a : form->menuBar()->actions()) {
        menus << a->menu();
    }
    // The loop goes by index because the list grows inside it: submenus appended below are checked
    // in later passes, each with a key list of its own.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu* menu = menus[i];
        QStringList keys;
        for (const QAction* a : menu->actions()) {
            // Separators and hidden items need no access key and take none from the others.
            if (a->isSeparator() || !a->isVisible()) {
                continue;
            }
            if (a->menu() != nullptr) {
                menus << a->menu();
            }
            // The key is the letter after the '&' in the caption; "E&xport Drive..." gives Alt+X,
            // and a caption with no '&' gives an empty sequence.
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            EXPECT_FALSE(key.isEmpty()) << a->text().toStdString() << " has no access key";
            // An item without a key is reported once, above, and is not compared.
            if (!key.isEmpty()) {
                EXPECT_FALSE(keys.contains(key.toString()))
                    << a->text().toStdString() << " shares " << key.toString().toStdString();
                keys << key.toString();
            }
        }
    }
}

// The read-me the program ships tells of every command its menus and the
// replay strip offer (but the ones that explain themselves), as "Menu > Item".
TEST_F(MainWindowTest, TheShippedReadmeTellsOfEveryCommand) {
    load();
    // The build puts it beside the programs, as the program finds it.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Words broken across lines read as one line.
    const QString readme =
        QString::fromUtf8(file.readAll()).simplified().remove(QStringLiteral(" > "));
    // '&' marks the access key, so "&Options" reads as "Options".
    auto caption = [](const QString& text) { return QString(text).remove(QLatin1Char('&')); };
    const QStringList selfExplaining = {"Exit", "About...", "About", "ReadMe...", "ReadMe"};
    for (QMenu* menu :
         {form->menus().fileMenu, form->menus().optionsMenu, form->menus().helpMenu}) {
        for (const QAction* a : menu->actions()) {
            const QString item = caption(a->text());
            // Hidden items, such as "test" and "Show Raw Messages", need no mention.
            if (a->isSeparator() || !a->isVisible() || selfExplaining.contains(item)) {
                continue;
            }
            // Menu "&Options" and item "&Settings..." give "OptionsSettings...", as the read-me's
            // "Options > Settings..." reads once joined.
            const QString path = caption(menu->title()) + item;
            EXPECT_TRUE(readme.contains(path)) << path.toStdString();
        }
    }
    // The replay strip's buttons are looked for by their caption alone, with no menu in front.
    for (const char* name : {"alertsButton", "backToLiveButton"}) {
        const QString text = caption(child<QPushButton>(name)->text());
        EXPECT_TRUE(readme.contains(text)) << text.toStdString();
    }
    // Fixed phrases that must appear somewhere in the text.
    for (const char* words : {"Record drives", "Link Status", "Export...", "Space", "Home"}) {
        EXPECT_TRUE(readme.contains(QLatin1String(words))) << words;
    }
}

TEST_F(MainWindowTest, OpeningMenusCancelsAutoHideAndEnablesSaveOnlyWithLoggedData) {
    // Set before load, since start-up reads the auto-hide options from the store.
    store.set("AutoHide", "1");
    store.set("AutoHideTime", "30");
    load();
    MainWindowMenus& m = form->menus();
    auto* autoHideTimer = child<QtTimer>("autoHideTimer");

    // With nothing logged yet, opening either menu leaves its Save item disabled.
    emit m.fileMenu->aboutToShow();
    emit m.popupMenu->aboutToShow();
    EXPECT_FALSE(m.saveAlertDataAction->isEnabled());
    EXPECT_FALSE(m.popupSaveAlertDataAction->isEnabled());

    // Logging goes on and the alert frame writes a line, so there is now data to save.
    form->menus().logAlertDataAction->trigger();
    send(KaAlert());
    ASSERT_FALSE(form->LastLogLine().empty());
    // Refreshed only when each menu opens.
    EXPECT_FALSE(m.saveAlertDataAction->isEnabled());
    // Opening the pop-up refreshes only its own Save item; the File menu's stays as it was until
    // the File menu opens.
    emit m.popupMenu->aboutToShow();
    EXPECT_TRUE(m.popupSaveAlertDataAction->isEnabled());
    EXPECT_FALSE(m.saveAlertDataAction->isEnabled());
    emit m.fileMenu->aboutToShow();
    EXPECT_TRUE(m.saveAlertDataAction->isEnabled());

    // The pop-up menu leaves a pending auto-hide alone; the menu bar's
    // menus cancel it.
    for (QMenu* menu : {m.fileMenu, m.optionsMenu, m.helpMenu}) {
        // Ending the alert starts the auto-hide timer again on each pass, so each menu bar menu is
        // tried against a running timer.
        form->alerts().EndAlert();
        ASSERT_TRUE(autoHideTimer->isActive());
        emit m.popupMenu->aboutToShow();
        EXPECT_TRUE(autoHideTimer->isActive());
        emit menu->aboutToShow();
        EXPECT_FALSE(autoHideTimer->isActive()) << menu->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, RightPressOnTheFaceCancelsAutoHideAndOpensThePopup) {
    store.set("AutoHide", "1");
    store.set("AutoHideTime", "30");
    load();
    // The timer must be running for the press to have something to cancel.
    form->alerts().EndAlert();
    // The press lands inside the band panel, a control of the face, not on the window itself.
    QTest::mousePress(child("bandPanel"), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(child<QtTimer>("autoHideTimer")->isActive());
    // WaitFor runs the event loop until the menu is up; it is closed afterwards so that it does
    // not outlast the test.
    EXPECT_TRUE(WaitFor([&] { return form->menus().popupMenu->isVisible(); }));
    form->menus().popupMenu->close();
}

TEST_F(MainWindowTest, BothLogItemsToggleLoggingTogetherAndRememberIt) {
    load();
    MainWindowMenus& m = form->menus();
    QFile log(QString::fromStdString(workingLog()));

    m.logAlertDataAction->trigger();
    EXPECT_TRUE(m.logAlertDataAction->isChecked());
    EXPECT_TRUE(m.popupLogAlertDataAction->isChecked());
    // The log choice is stored as "True" or "False", not as the "1" or "0" of the other options.
    EXPECT_EQ(store.get("LogData"), "True");
    send(KaAlert());
    ASSERT_TRUE(log.exists());
    // The size is kept to show that frames arriving while logging is off add nothing.
    const qint64 logged = log.size();
    EXPECT_GT(logged, 0);

    m.popupLogAlertDataAction->trigger();
    EXPECT_FALSE(m.logAlertDataAction->isChecked());
    EXPECT_FALSE(m.popupLogAlertDataAction->isChecked());
    EXPECT_EQ(store.get("LogData"), "False");
    send(DisplayState{});
    EXPECT_EQ(log.size(), logged);

    // The next start begins as the user left it.
    m.popupLogAlertDataAction->trigger();
    // The window is destroyed before the new one is built; the store outlives it, so the "True"
    // left by the third toggle is what the new window reads.
    form.reset();
    load();
    EXPECT_TRUE(form->menus().logAlertDataAction->isChecked());
    EXPECT_TRUE(form->menus().popupLogAlertDataAction->isChecked());
}

TEST_F(MainWindowTest, ShowRawUncoversTheRawLabelWithEachFrame) {
    load();
    QWidget* displayPanel = child("displayPanel");
    auto* rawMessageLabel = child<QLabel>("rawMessageLabel");
    // Using the face's own dpi makes the conversion match the one the face does.
    const double dpi = form->face().logicalDpi();

    form->menus().showRawAction->trigger();
    EXPECT_TRUE(form->menus().showRawAction->isChecked());
    // With raw messages shown the panel is 5775 twips high; at 96 dpi, where a twip is 1/1440
    // inch, that is about 385 px, against about 346 px for the 5190 twips without them.
    EXPECT_EQ(displayPanel->height(), TwipsToPixels(5775, dpi));
    EXPECT_TRUE(rawMessageLabel->isVisibleTo(displayPanel));
    // The label must end inside the panel, or it would be cut off while meant to be seen.
    EXPECT_LT(rawMessageLabel->geometry().bottom(), displayPanel->height());
    send(KaAlert());
    EXPECT_FALSE(rawMessageLabel->text().isEmpty());

    form->menus().showRawAction->trigger();
    EXPECT_FALSE(form->menus().showRawAction->isChecked());
    EXPECT_EQ(displayPanel->height(), TwipsToPixels(5190, dpi));
    // Once the line is off, the label sits below the panel's new bottom edge.
    EXPECT_GT(rawMessageLabel->y(), displayPanel->height());
}

TEST_F(MainWindowTest, ReadMeOpensTheFileBesideTheProgramOnlyWhenItIsThere) {
    load();
    form->menus().readMeAction->trigger();
    form->menus().popupReadMeAction->trigger();
    // No read-me in the program directory yet, so neither command tries to open a file or tells
    // the user anything.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(prompt.shown.empty());

    QFile readme(dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    form->menus().readMeAction->trigger();
    form->menus().popupReadMeAction->trigger();
    // Both commands hand the same file to the desktop's viewer, whose answer here is that it
    // opened.
    const QString path = dir.path() + QStringLiteral("/readme.txt");
    EXPECT_EQ(opened, (std::vector<QString>{path, path}));
}

// The read-me's own window: every line readable without scrolling sideways,
// the long ones wrapped, and the window as large as the text needs.
TEST_F(MainWindowTest, TheReadMeWindowWrapsLongLinesAndFitsItsText) {
    load();
    // With the viewer failing, the read-me shows in the program's own window instead.
    viewerOpens = false;
    auto open = [&](const QByteArray& content) {
        QFile readme(dir.filePath(QStringLiteral("readme.txt")));
        EXPECT_TRUE(readme.open(QIODevice::WriteOnly));
        readme.write(content);
        readme.close();
        // The old window is deleted first, because a command that finds the window still there
        // reuses it instead of making a new one.
        if (auto* old = form->findChild<ReadmeWindow*>()) {
            delete old;
        }
        form->menus().readMeAction->trigger();
        auto* window = form->findChild<ReadmeWindow*>();
        EXPECT_NE(window, nullptr);
        // Letting events run allows the new window to lay out and size itself before it is
        // measured.
        QCoreApplication::processEvents();
        return window;
    };

    // A read-me as the program ships it: 79 columns, 89 lines.
    QByteArray shipped;
    for (int i = 0; i < 89; ++i) {
        shipped += QByteArray(i % 3 == 0 ? 79 : 40, 'a' + char(i % 26)) + '\n';
    }
    ReadmeWindow* window = open(shipped);
    ASSERT_NE(window, nullptr);
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("readmeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
    // Wide enough that none of its lines wraps.
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        // One layout line per block means the window is at least wide enough for 79 columns.
        ASSERT_LE(b.layout()->lineCount(), 1) << "line " << b.blockNumber() << " wraps";
    }
    const QSize shippedSize = window->size();

    // One line far wider than the screen: wrapped, not cut off.
    const QByteArray words = QByteArray("lorem ipsum ").repeated(60);
    window = open("short\n" + words + "\n");
    text = window->findChild<QPlainTextEdit*>(QStringLiteral("readmeText"));
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
    // Block 0 is "short"; block 1 is the long line, which must break into several.
    EXPECT_GT(text->document()->findBlockByNumber(1).layout()->lineCount(), 1);
    // The frame geometry includes the window's border, so the whole window has to fit the screen's
    // free width.
    EXPECT_LE(window->frameGeometry().width(), window->screen()->availableGeometry().width());
    // A few short lines: a small window.
    window = open("Cannot open the port.\nTry again.\n");
    EXPECT_LT(window->width(), shippedSize.width());
    EXPECT_LT(window->height(), shippedSize.height());
}

TEST_F(MainWindowTest, WithoutAViewerTheReadMeOpensInAReadOnlyWindowOfItsOwn) {
    load();
    viewerOpens = false;
    QFile readme(dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    // The runs of spaces show that the text is kept exactly as the file has it.
    readme.write("Veltra Scope 1.2.0\n  Bands   four lamps\n");
    readme.close();

    form->menus().readMeAction->trigger();
    auto* window = form->findChild<ReadmeWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    // The title is the file name, an em dash, and the program's name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("readme.txt \u2014 Veltra Scope"));
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("readmeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Veltra Scope 1.2.0\n  Bands   four lamps\n"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(prompt.shown.empty());

    // Asked again (from the pop-up menu), the same window comes forward with
    // the file as it is now.
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("changed\n");
    readme.close();
    form->menus().popupReadMeAction->trigger();
    // One window, reused, so the editor found earlier still shows its text.
    EXPECT_EQ(form->findChildren<ReadmeWindow*>().size(), 1);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("changed\n"));

    // Its Close button ends it; the next command makes a new one.
    QPointer<ReadmeWindow> closed(window);
    window->findChild<QPushButton*>(QStringLiteral("readmeClose"))->click();
    EXPECT_TRUE(WaitFor([&] { return closed.isNull(); }));
    form->menus().readMeAction->trigger();
    EXPECT_EQ(form->findChildren<ReadmeWindow*>().size(), 1);
    // The viewer is asked first on each of the three commands, and each time it fails before the
    // window is used.
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(MainWindowTest, AboutBoxShowsNameVersionAndALockedLicence) {
    load();
    // The script runs where the window would run the box modally, and its return value stands for
    // the box's result.
    onDialog = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About..."));
        const auto* name = d.findChild<QLabel*>(QStringLiteral("programName"));
        EXPECT_EQ(name->text(), QStringLiteral("Veltra Scope"));
        EXPECT_EQ(name->font().family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 20.25);
        EXPECT_TRUE(name->font().bold());
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("versionLabel"))->text(),
                  QStringLiteral("v1.2.0"));
        auto* licence = d.findChild<QPlainTextEdit*>(QStringLiteral("licenceText"));
        EXPECT_TRUE(licence->isReadOnly());
        EXPECT_FALSE(licence->toPlainText().isEmpty());
        const QString before = licence->toPlainText();
        // Typing into the read-only licence leaves its text unchanged.
        QTest::keyClicks(licence, QStringLiteral("typed"));
        EXPECT_EQ(licence->toPlainText(), before);
        auto* ok = d.findChild<QAbstractButton*>(QStringLiteral("okButton"));
        EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
        ok->click();
        return d.result();
    };
    form->menus().aboutAction->trigger();
    form->menus().popupAboutAction->trigger();
    // Each command ran the box once, and both were recorded by the box's object name.
    EXPECT_EQ(dialogs, (std::vector<QString>{"AboutBox", "AboutBox"}));
}

TEST_F(MainWindowTest, PortCommandsRunThePortDialog) {
    load();
    form->menus().portAction->trigger();
    form->menus().popupPortAction->trigger();
    EXPECT_EQ(dialogs, (std::vector<QString>{"PortDialog", "PortDialog"}));
}

TEST_F(MainWindowTest, SettingsCommandsReapplyFrameAndAspectWhetherConfirmedOrNot) {
    // Aspect keeping is off at start, so the face can be made 900 by 500.
    store.set("KeepAspectRatio", "0");
    load();
    MainWindowMenus& m = form->menus();
    ASSERT_TRUE(resizeFace(QSize(900, 500)));
    // The position is kept to show later that switching the frame does not move the window.
    const QPoint place = form->pos();

    // Confirmed: hide the title bar and keep the aspect ratio.
    onDialog = [&](QDialog& d) {
        // Each click turns an option on from its loaded state, where both are off.
        d.findChild<QAbstractButton*>(QStringLiteral("hideTitleBarBox"))->click();
        d.findChild<QAbstractButton*>(QStringLiteral("keepAspectBox"))->click();
        d.findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
        return d.result();
    };
    m.settingsAction->trigger();
    EXPECT_EQ(dialogs, (std::vector<QString>{"SettingsDialog"}));
    EXPECT_EQ(store.get("HideTitlebar"), "1");
    EXPECT_TRUE(IsFrameless(form.get()));
    EXPECT_FALSE(m.topMenusVisible());
    EXPECT_FALSE(form->menuBar()->isVisible());
    EXPECT_TRUE(child("minimiseBox")->isVisible());
    EXPECT_TRUE(form->KeepAspect);
    // The height follows a width-to-height ratio of 2.543; a width of 900 gives qRound(353.9) =
    // 354.
    ASSERT_TRUE(WaitFor([&] { return face()->height() == qRound(face()->width() / 2.543); }))
        << face()->width() << "x" << face()->height();

    // Cancelled, with the options changed meanwhile by hand: applied all
    // the same.
    onDialog = [&](QDialog& d) {
        // The store changes while the box is open, and the cancelled box still reapplies the
        // options from the store, so the frame comes back and aspect keeping goes off.
        store.set("HideTitlebar", "0");
        store.set("KeepAspectRatio", "0");
        d.findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        return d.result();
    };
    m.popupSettingsAction->trigger();
    EXPECT_FALSE(IsFrameless(form.get()));
    EXPECT_TRUE(m.topMenusVisible());
    EXPECT_FALSE(child("minimiseBox")->isVisible());
    EXPECT_FALSE(form->KeepAspect);
    // Switching the frame neither hides nor moves the window.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), place);
}

}  // namespace
}  // namespace veltra::test
