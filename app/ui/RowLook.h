// The look of the main window's rows: its four fonts, the text fitting of its labels, its four
// palettes, the pictures of the row widgets, the beat-resolution button and the conversion
// animation, and the song-file test. All are stateless; the window applies what they return.
#pragma once

#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QLabel;
class QListWidget;

QFont fontBold12();
QFont fontNormal12();
QFont fontNormal10();
QFont fontBold10();

// Width in pixels a label has for its text: contents width less twice the margin and the indent.
int labelTextWidth(const QLabel *label);
// fontBold12 when the text fits the label in it, else fontNormal12 when it fits, else fontNormal10.
QFont fitLabelFont(const QLabel *label, const QString &text);
// The text elided in the middle to the label's text width, measured in the label's font.
QString elideLabelText(const QLabel *label, const QString &text);
// Gives each item of the list the largest of the three fonts its text fits in.
void fitListItemFonts(QListWidget *list);

QPalette progTextPalette();
QPalette afterTextPalette();
QPalette afterListPalette();
QPalette statusTextPalette();

// An icon of two pictures, off and on, both in the normal mode at their natural size.
QIcon iconFromImages(const QPixmap &off, const QPixmap &on);

// channel is 0 to 15; the pictures carry the channel number channel + 1.
QIcon afterButtonIcon(int channel, bool highlighted, bool enabled);
QPixmap afterBasePixmap(int channel, bool highlighted, bool multiple);
QIcon rcmdButtonIcon(int channel);
// index is a beat-resolution index 0 to 14.
QIcon noteSelectIcon(int index);
// frame is 1 to 30.
QPixmap movieFramePixmap(int frame);

// True for an existing file (or folder) whose last suffix is "mid" in any case.
bool isSongFile(const QFileInfo &info);
