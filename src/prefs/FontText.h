// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include "prefs/ColorText.h"

namespace korvel {

// A font as the settings file keeps it: the members of the font text plus the
// character set, which the text does not carry. Size is not a member of its
// own: it is the height seen at pixelsPerInch, and setting it sets the height.
struct Font
{
    ColorValue color = clWindowText; // text colour
    // Character height in pixels; negative: without the internal leading.
    qint32 height = -11;
    QString name = QStringLiteral("Tahoma");
    int pitch = 0; // 0 default, 1 variable, 2 fixed
    qint32 pixelsPerInch = 96;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 1; // the platform's "default" character set

    // -MulDiv(height, 72, pixelsPerInch)
    qint32 size() const;
    // height = -MulDiv(points, pixelsPerInch, 72)
    void setSize(qint32 points);

    // The QFont to draw with: the face, the styles and a pixel size that keeps
    // the character height at Qt's 96 device-independent pixels per inch.
    QFont toQFont() const;
    // toQFont() named by the installed style of its face that matches its
    // bold and italic ("Bold Oblique", "Book"), so that a font dialog opened
    // on it comes up with that style chosen. A dialog looks a style up by its
    // name, and the names Qt makes up from weight and slope ("Bold Italic",
    // "Normal") are not what many faces call theirs.
    QFont toDialogFont() const;
    // Takes face, size, styles and fixed pitch from a QFont (a font dialog's
    // choice); colour, character set and pixelsPerInch stay as they are.
    void assign(const QFont& font);

    bool operator==(const Font&) const = default;
};

// a * b / c without overflow, rounded to the nearest integer with halves away
// from zero; -1 when c is 0 or the result does not fit 32 bits.
qint32 MulDiv(qint32 a, qint32 b, qint32 c);

// "colour|height|name|pitch|pixelsPerInch|size|n" and one "y"/"n" each for
// bold, italic, underline and strike-out, e.g. "8388608|-11|Verdana|0|96|8|nnnnn".
QString FontToStr(const Font& font);

// Sets the font's members from a font text; an empty text changes nothing.
// The fields are applied in turn, so when a number field is not a number the
// members before it keep their new values, the rest their old ones, and
// StoreError "'<field>' is not a valid integer value" goes to the caller. The
// size field wins over the height field; the character set is not touched.
void StrToFont(const QString& text, Font& font);

// Cuts the next field off the front of text (changed in place) and returns it.
// Any run of delimiters before the field is skipped; the delimiter that ends
// the field stays at the front of text.
QString CutField(const QString& delimiters, QString& text);

} // namespace korvel
