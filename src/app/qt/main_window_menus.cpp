/*
 * Builds the main window's menu tree and lets it be shown or hidden. Small helpers add each item,
 * separator or menu and give it its name as object name, so other code can find it with findChild.
 * The constructor fills every pointer of MainWindowMenus in the order the items appear, then
 * builds a separate pop-up menu that repeats most commands. setTopMenusVisible switches the three
 * top menus and the bar together, and topMenusVisible reads that state back from the File menu
 * alone.
 */
#include "app/qt/main_window_menus.h"

namespace veltra {

namespace {

QAction* Item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* Separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The menu and its menuAction get the same name; a typed findChild tells the QMenu from the
// QAction.
QMenu* SubMenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QMenu* TopMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

}  // namespace

// bar_ is kept only for setTopMenusVisible; the menus themselves are reached through their own
// pointers.
MainWindowMenus::MainWindowMenus(QMenuBar* bar, QWidget* owner) : bar_(bar) {
    fileMenu = TopMenu(bar, "fileMenu", QStringLiteral("&File"));
    connectAction = Item(fileMenu, "connectAction", QStringLiteral("&Connect"));
    disconnectAction = Item(fileMenu, "disconnectAction", QStringLiteral("&Disconnect"));
    // Separators are not stored; only their object names reach them.
    Separator(fileMenu, "fileSaveSeparator");
    saveAlertDataAction =
        Item(fileMenu, "saveAlertDataAction", QStringLiteral("Save &Alert Data..."));
    Separator(fileMenu, "fileExitSeparator");
    exitAction = Item(fileMenu, "exitAction", QStringLiteral("&Exit"));

    optionsMenu = TopMenu(bar, "optionsMenu", QStringLiteral("&Options"));
    portAction = Item(optionsMenu, "portAction", QStringLiteral("&Port..."));
    settingsAction = Item(optionsMenu, "settingsAction", QStringLiteral("&Settings..."));
    logAlertDataAction = Item(optionsMenu, "logAlertDataAction", QStringLiteral("&Log Alert Data"));
    // Both Log Alert Data items are checkable; setLogging sets the marks of the two together.
    logAlertDataAction->setCheckable(true);
    showRawAction = Item(optionsMenu, "showRawAction", QStringLiteral("&Show Raw Messages"));
    showRawAction->setCheckable(true);
    // Show Raw Messages starts hidden and has no pop-up twin, so only showRawAction carries its
    // mark.
    showRawAction->setVisible(false);

    helpMenu = TopMenu(bar, "helpMenu", QStringLiteral("&Help"));
    hiddenTestAction = Item(helpMenu, "hiddenTestAction", QStringLiteral("test"));
    hiddenTestAction->setVisible(false);
    readMeAction = Item(helpMenu, "readMeAction", QStringLiteral("&ReadMe..."));
    aboutAction = Item(helpMenu, "aboutAction", QStringLiteral("&About..."));

    // The pop-up menu is parented to owner rather than added to the bar, so hiding the bar leaves
    // it usable.
    popupMenu = new QMenu(QStringLiteral("&Popup"), owner);
    popupMenu->setObjectName(QStringLiteral("popupMenu"));
    popupConnectAction = Item(popupMenu, "popupConnectAction", QStringLiteral("&Connect"));
    popupDisconnectAction = Item(popupMenu, "popupDisconnectAction", QStringLiteral("&Disconnect"));
    Separator(popupMenu, "popupSaveSeparator");
    popupSaveAlertDataAction =
        Item(popupMenu, "popupSaveAlertDataAction", QStringLiteral("Save &Alert Data..."));
    Separator(popupMenu, "popupOptionsSeparator");
    popupOptionsMenu = SubMenu(popupMenu, "popupOptionsMenu", QStringLiteral("&Options"));
    popupPortAction = Item(popupOptionsMenu, "popupPortAction", QStringLiteral("&Port..."));
    popupSettingsAction =
        Item(popupOptionsMenu, "popupSettingsAction", QStringLiteral("&Settings..."));
    popupLogAlertDataAction =
        Item(popupOptionsMenu, "popupLogAlertDataAction", QStringLiteral("&Log Alert Data"));
    popupLogAlertDataAction->setCheckable(true);
    popupHelpMenu = SubMenu(popupMenu, "popupHelpMenu", QStringLiteral("&Help"));
    popupReadMeAction = Item(popupHelpMenu, "popupReadMeAction", QStringLiteral("&ReadMe"));
    popupAboutAction = Item(popupHelpMenu, "popupAboutAction", QStringLiteral("&About"));
    Separator(popupMenu, "popupExitSeparator");
    popupExitAction = Item(popupMenu, "popupExitAction", QStringLiteral("&Exit"));
}

// The bar is hidden along with its menus; the pop-up menu is left alone.
void MainWindowMenus::setTopMenusVisible(bool visible) {
    fileMenu->menuAction()->setVisible(visible);
    optionsMenu->menuAction()->setVisible(visible);
    helpMenu->menuAction()->setVisible(visible);
    bar_->setVisible(visible);
}

// The File menu stands for all three, which only setTopMenusVisible switches, always together.
bool MainWindowMenus::topMenusVisible() const {
    return fileMenu->menuAction()->isVisible();
}

}  // namespace veltra
