#pragma once
// Where the face's parts sit, in the design measures (twips): the table the
// face is built from, kept apart from the widget that builds and lights it.

namespace veltra::face_geometry {

// Design measures, in twips.
constexpr double kClientWidth = 9015, kClientHeight = 3540;
constexpr double kDisplayPanelHeight = 3570;
constexpr double kDisplayPanelHeightRaw = 5775, kDisplayPanelHeightNoRaw = 5190;

// The digit's segments within digitPanel: from (x, y) to (x, y), index = segment.
struct Segment {
    double x1, y1, x2, y2;
};
constexpr Segment kSegments[8] = {
    {0, 0, 0, 0},         {675, 135, 1021, 135}, {555, 675, 901, 675},   {450, 1215, 796, 1215},
    {530, 225, 450, 571}, {395, 765, 315, 1111}, {1160, 225, 1080, 571}, {1025, 765, 945, 1111},
};
constexpr int kSegmentPixels = 8;

// Signal dots: a row in meterPanel; band lamps: a column in bandPanel.
constexpr double kDotLeft = 90, kDotTop = 60, kDotPitch = 405, kDotSize = 315;
constexpr double kLampLeft = 1230, kLampTop = 60, kLampPitch = 495, kLampSize = 450;
// bandNames and bandLegend hold the texts beside the lamps.
constexpr double kBandNamesTop = 45, kBandLegendTop = 135, kBandTextHeight = 1830;

}  // namespace veltra::face_geometry
