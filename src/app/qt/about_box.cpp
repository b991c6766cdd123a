/*
 * Builds a fixed-size About dialog entirely in code. Place creates each child widget at a position
 * and size given in twips, names it, and makes the dialog its parent. The constructor lays out the
 * icon, name, version, credit, licence text and OK button. It then calls showVersion, which finds
 * two of those widgets by the names Place gave them, fills the version label from VersionText and
 * makes the licence read-only.
 */
#include "app/qt/about_box.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/version.h"
#include "face/qt/face_icon.h"
#include "face/qt/twips.h"

namespace veltra {

namespace {

// Text for the licence box. It is turned into a QString with fromLatin1, so it must stay within
// Latin-1 characters.
const char* const kLicence =
    "Veltra Scope\n"
    "Copyright (c) the Veltra Scope developers.\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this "
    "software and associated documentation files (the \"Software\"), to deal in the Software "
    "without restriction, including without limitation the rights to use, copy, modify, merge, "
    "publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons "
    "to whom the Software is furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all copies or "
    "substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
    "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR "
    "PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE "
    "FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR "
    "OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER "
    "DEALINGS IN THE SOFTWARE.\n"
    "\n"
    "Veltra Scope is a companion display. It does not replace watching the road: drive "
    "attentively and obey the law where you drive.\n";

// Creates a W with parent as its Qt parent, so the dialog deletes it. It gives the widget an
// object name so findChild can reach it later, and converts all four twip values with TwipsToPx.
template <class W>
W* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(TwipsToPx(left), TwipsToPx(top), TwipsToPx(width), TwipsToPx(height));
    return w;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowIcon(ProgramIcon());
    // Title and close button only. Together with setFixedSize below, the user cannot resize the
    // dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPx(5205), TwipsToPx(3555));

    auto* icon = Place<QLabel>(this, "programIcon", 855, 270, 480, 480);
    // The icon is drawn at 32 by 32 pixels and centred in its label, whatever pixel size the
    // label's twip box comes to.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);

    auto* name = Place<QLabel>(this, "programName", 1485, 270, 2850, 420);
    name->setText(QStringLiteral("Veltra Scope"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPointSizeF(20.25);
    nameFont.setBold(true);
    name->setFont(nameFont);
    // adjustSize fits the label to its text in the bold font just set, so the width passed to
    // Place no longer applies. The credit label below works the same way.
    name->adjustSize();

    auto* version = Place<QLabel>(this, "versionLabel", 3915, 765, 510, 195);
    // Only a placeholder: showVersion, called at the end of the constructor, overwrites this text
    // with VersionText and resizes the label to fit.
    version->setText(QStringLiteral("Beta 1"));

    auto* credit = Place<QLabel>(this, "creditLabel", 1485, 1125, 2535, 240);
    credit->setText(QStringLiteral("by the Veltra Scope developers"));
    QFont creditFont(QStringLiteral("Arial"));
    creditFont.setPointSizeF(9.75);
    creditFont.setBold(true);
    credit->setFont(creditFont);
    credit->adjustSize();

    auto* licence = Place<QPlainTextEdit>(this, "licenceText", 135, 1530, 4965, 1320);
    licence->setPlainText(QString::fromLatin1(kLicence));
    licence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* ok = Place<QPushButton>(this, "okButton", 2055, 3060, 1095, 330);
    ok->setText(QStringLiteral("&OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    showVersion();
}

void AboutBox::showVersion() {
    // Both widgets are found by the object names the constructor gave them through Place, so the
    // two sets of names must match.
    auto* version = findChild<QLabel*>(QStringLiteral("versionLabel"));
    version->setText(QString::fromStdString(VersionText()));
    version->adjustSize();
    // Locked: the text can be selected and scrolled but not changed.
    findChild<QPlainTextEdit*>(QStringLiteral("licenceText"))->setReadOnly(true);
}

}  // namespace veltra
