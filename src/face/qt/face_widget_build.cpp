// Building the face's parts from the geometry table: every element is placed
// absolutely from its design measures and draws itself to fill its box.
#include <QLabel>

#include "face/qt/face_caption.h"
#include "face/qt/face_geometry.h"
#include "face/qt/face_panel.h"
#include "face/qt/face_picture.h"
#include "face/qt/face_segment_line.h"
#include "face/qt/face_widget.h"
#include "face/qt/twips.h"

namespace veltra {

using namespace face_geometry;

namespace {

// Pairs the art with the look an element or template starts with.
constexpr FacePictureArt Art(FaceArt art, FaceLook look) {
    return FacePictureArt{art, look};
}

// Gives names such as ImgSig(3): the index in parentheses after the base name.
QString Indexed(const char* name, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

}  // namespace

// Converts each measure alone at this widget's DPI, so a part's right edge is its rounded left
// plus its rounded width rather than the rounded sum.
QRect FaceWidget::twips(double left, double top, double width, double height) const {
    return TwipsRect(left, top, width, height, dpi_);
}

FacePicture* FaceWidget::picture(QWidget* parent, const QString& name, QRect box,
                                 FacePictureArt art) {
    // Creates, names and places the picture but leaves its input alone: each caller decides
    // whether to forward it, filter it itself or leave it hidden.
    auto* p = new FacePicture(art, parent);
    p->setObjectName(name);
    p->setGeometry(box);
    return p;
}

FaceCaption* FaceWidget::caption(QWidget* parent, const QString& name, QRect box,
                                 const QString& text, Qt::Alignment alignment) {
    // Without text the caption starts empty and gets its lines from addLine, as the band captions
    // do.
    auto* c = text.isEmpty() ? new FaceCaption(alignment, parent)
                             : new FaceCaption(text, alignment, parent);
    c->setObjectName(name);
    c->setGeometry(box);
    // Every caption forwards its mouse events, so pressing on a label acts as pressing on the
    // face.
    forward(c);
    return c;
}

void FaceWidget::buildMuteStrip() {
    muteButton_ = picture(displayPanel_, QStringLiteral("muteButton"), twips(450, 1035, 1530, 1530),
                          Art(FaceArt::MuteButton, FaceLook::Bright));
    // Filtered directly, not through forward, so eventFilter's mute branch handles it and no
    // faceMouse* signals come from it.
    muteButton_->installEventFilter(this);
    muteButton_->setContextMenuPolicy(Qt::PreventContextMenu);
    caption(displayPanel_, QStringLiteral("muteCaption"), twips(630, 585, 1350, 330),
            QStringLiteral("Mute/Mode"), Qt::AlignLeft);
    forward(picture(displayPanel_, QStringLiteral("speakerIcon"), twips(360, 570, 240, 360),
                    Art(FaceArt::Speaker, FaceLook::Bright)));
}

void FaceWidget::buildDigit() {
    auto* digitPanel = new FacePanel(Qt::black, displayPanel_);
    digitPanel->setObjectName(QStringLiteral("digitPanel"));
    digitPanel->setGeometry(twips(2250, 675, 1455, 1815));
    // The panel itself forwards too: segments pass the mouse through to it, so presses on a
    // segment or on the gaps between segments still become face signals.
    forward(digitPanel);
    for (int i = 1; i <= 7; ++i) {
        const Segment& s = kSegments[i];
        auto* line = new SegmentLine(digitPanel);
        line->setObjectName(QStringLiteral("Line%1").arg(i));
        line->setBorderWidth(kSegmentPixels);
        // Each end is converted from twips to pixels on its own and lies in digitPanel's
        // coordinates. Each setter refits the line's box, so the order of these calls does not
        // change the final geometry.
        line->setLine(TwipsToPixels(s.x1, dpi_), TwipsToPixels(s.y1, dpi_),
                      TwipsToPixels(s.x2, dpi_), TwipsToPixels(s.y2, dpi_));
        // Every segment starts dark; ShowState lights them.
        line->setBorderColor(kDarkRed);
        lines_[i] = line;
    }
    caption(digitPanel, QStringLiteral("digitCaption"), twips(90, 1485, 1260, 270),
            QStringLiteral("Count/Mode"), Qt::AlignHCenter);
}

void FaceWidget::buildMeter() {
    auto* meterPanel = new FacePanel(Qt::black, displayPanel_);
    meterPanel->setObjectName(QStringLiteral("meterPanel"));
    meterPanel->setGeometry(twips(2250, 2610, 3345, 735));
    forward(meterPanel);
    caption(meterPanel, QStringLiteral("meterCaption"), twips(90, 450, 990, 300),
            QStringLiteral("Strength"), Qt::AlignLeft);
    for (int i = 0; i < 8; ++i) {
        // Dot i sits kDotPitch twips right of dot i - 1, starting at kDotLeft, and all eight start
        // dark.
        imgSig_[i] = picture(meterPanel, Indexed("ImgSig", i),
                             twips(kDotLeft + i * kDotPitch, kDotTop, kDotSize, kDotSize),
                             Art(FaceArt::Dot, FaceLook::Dark));
        forward(imgSig_[i]);
    }
}

void FaceWidget::buildBands() {
    auto* bandPanel = new FacePanel(Qt::black, displayPanel_);
    bandPanel->setObjectName(QStringLiteral("bandPanel"));
    bandPanel->setGeometry(twips(3915, 540, 2310, 2040));
    forward(bandPanel);

    auto* names = caption(bandPanel, QStringLiteral("bandNames"),
                          twips(90, kBandNamesTop, 1110, kBandTextHeight), {}, Qt::AlignRight);
    auto* legend = caption(bandPanel, QStringLiteral("bandLegend"),
                           twips(1710, kBandLegendTop, 525, kBandTextHeight), {}, Qt::AlignLeft);
    // What each lamp stands for, beside it: its name, and the band's
    // wavelength or frequency in small print.
    struct BandText {
        const char* name;
        const char* value;
        const char* unit;
    };
    constexpr BandText kBands[4] = {
        {"Laser", "904", "nm"}, {"Ka", "34.7", "GHz"}, {"K", "24.1", "GHz"}, {"X", "10.5", "GHz"}};
    for (int i = 0; i < 4; ++i) {
        // Lamp i sits kLampPitch twips below lamp i - 1, starting at kLampTop.
        const double top = kLampTop + i * kLampPitch;
        imgBand_[i] =
            picture(bandPanel, Indexed("ImgBand", i), twips(kLampLeft, top, kLampSize, kLampSize),
                    Art(FaceArt::Lamp, FaceLook::Dark));
        forward(imgBand_[i]);
        // Each text line is given to addLine as the lamp's centre, measured from the text box's
        // top as a fraction of its height. The value goes 70 twips above that centre and the unit
        // 70 below, so the pair straddles it.
        const double centre = top + kLampSize / 2;
        names->addLine(QString::fromLatin1(kBands[i].name),
                       (centre - kBandNamesTop) / kBandTextHeight, 0.105);
        legend->addLine(QString::fromLatin1(kBands[i].value),
                        (centre - 70 - kBandLegendTop) / kBandTextHeight, 0.06);
        legend->addLine(QString::fromLatin1(kBands[i].unit),
                        (centre + 70 - kBandLegendTop) / kBandTextHeight, 0.06);
    }
}

void FaceWidget::buildArrows() {
    auto* arrowPanel = new FacePanel(Qt::black, displayPanel_);
    arrowPanel->setObjectName(QStringLiteral("arrowPanel"));
    arrowPanel->setGeometry(twips(6390, 135, 2490, 3120));
    forward(arrowPanel);
    // The three arrows start dark, with the same twip sizes as their templates in buildTemplates.
    frontArrow_ = picture(arrowPanel, QStringLiteral("frontArrow"), twips(135, 135, 2205, 1440),
                          Art(FaceArt::FrontArrow, FaceLook::Dark));
    sideArrow_ = picture(arrowPanel, QStringLiteral("sideArrow"), twips(135, 1665, 2190, 480),
                         Art(FaceArt::SideArrow, FaceLook::Dark));
    rearArrow_ = picture(arrowPanel, QStringLiteral("rearArrow"), twips(135, 2160, 2190, 795),
                         Art(FaceArt::RearArrow, FaceLook::Dark));
    for (QWidget* arrow : {frontArrow_, sideArrow_, rearArrow_}) {
        forward(arrow);
    }
}

void FaceWidget::buildTemplates() {
    // The pictures the elements copy, kept in a row below the visible height.
    double left = 0;
    constexpr double kTop = 3705;
    auto make = [&](const QString& name, double w, double h, FacePictureArt art) {
        FacePicture* p = picture(displayPanel_, name, twips(left, kTop, w, h), art);
        // Hidden, the templates only carry the picture values that ShowState and setMuteFace copy
        // and that shownState compares against.
        p->hide();
        left += w + 60;
        return p;
    };
    frontArrowLit_ = make(QStringLiteral("frontArrowLit"), 2205, 1440,
                          Art(FaceArt::FrontArrow, FaceLook::Bright));
    arrowUnlit_[0] =
        make(Indexed("arrowUnlit", 0), 2205, 1440, Art(FaceArt::FrontArrow, FaceLook::Dark));
    sideArrowLit_ =
        make(QStringLiteral("sideArrowLit"), 2190, 480, Art(FaceArt::SideArrow, FaceLook::Bright));
    arrowUnlit_[1] =
        make(Indexed("arrowUnlit", 1), 2190, 480, Art(FaceArt::SideArrow, FaceLook::Dark));
    rearArrowLit_ =
        make(QStringLiteral("rearArrowLit"), 2190, 795, Art(FaceArt::RearArrow, FaceLook::Bright));
    arrowUnlit_[2] =
        make(Indexed("arrowUnlit", 2), 2190, 795, Art(FaceArt::RearArrow, FaceLook::Dark));
    dotLit_ =
        make(QStringLiteral("dotLit"), kDotSize, kDotSize, Art(FaceArt::Dot, FaceLook::Bright));
    dotUnlit_ =
        make(QStringLiteral("dotUnlit"), kDotSize, kDotSize, Art(FaceArt::Dot, FaceLook::Dark));
    lampLit_ =
        make(QStringLiteral("lampLit"), kLampSize, kLampSize, Art(FaceArt::Lamp, FaceLook::Bright));
    lampUnlit_ =
        make(QStringLiteral("lampUnlit"), kLampSize, kLampSize, Art(FaceArt::Lamp, FaceLook::Dark));
    muteButtonUp_ = make(QStringLiteral("muteButtonUp"), 1530, 1530,
                         Art(FaceArt::MuteButton, FaceLook::Bright));
    muteButtonDown_ = make(QStringLiteral("muteButtonDown"), 1530, 1530,
                           Art(FaceArt::MuteButton, FaceLook::Dark));
    // Hidden, so they never see the mouse; they forward like their siblings
    // would if ever shown.
    forward(frontArrowLit_);
    forward(rearArrowLit_);
}

void FaceWidget::buildMinimiseBox() {
    minimiseBox_ = new FacePanel(QColor(28, 28, 28), displayPanel_);
    minimiseBox_->setObjectName(QStringLiteral("minimiseBox"));
    minimiseBox_->setGeometry(twips(8685, 0, 330, 330));
    // The glyph is a 20 x 19 pixel picture, centred in the box.
    const QSize glyph(20, 19);
    // At 96 DPI the box is 22 pixels square, so the glyph's corner lands at ((22 - 20) / 2, (22 -
    // 19) / 2) = (1, 1).
    minimiseGlyph_ = picture(minimiseBox_, QStringLiteral("minimiseGlyph"),
                             QRect(QPoint((minimiseBox_->width() - glyph.width()) / 2,
                                          (minimiseBox_->height() - glyph.height()) / 2),
                                   glyph),
                             Art(FaceArt::MinimiseGlyph, FaceLook::Bright));
    // Both box and glyph are filtered, so a click on the glyph counts as a click on the box.
    for (QWidget* w :
         {static_cast<QWidget*>(minimiseBox_), static_cast<QWidget*>(minimiseGlyph_)}) {
        w->installEventFilter(this);
        w->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    minimiseBox_->raise();
    // Stays hidden until setFrameless(true).
    minimiseBox_->hide();
}

void FaceWidget::forward(QWidget* control) {
    // eventFilter treats a watched part as forwarding only if it is in forwarders_, so both steps
    // are needed.
    control->installEventFilter(this);
    forwarders_.push_back(control);
}
}  // namespace veltra
